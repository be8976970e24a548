<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<!-- The app's string table, ID-based: qtTrId(id) gives the translation, or the id
     itself when there is none. Both files hold the same ids. -->
<context>
    <name></name>
    <!-- Setup view -->
    <message id="TitleUISave">
        <source>Cloud Print Setup</source>
        <translation>云打印设置</translation>
    </message>
    <message id="TitlePrinterDescriptionName">
        <source>P&amp;rinter name:</source>
        <translation>打印机名称(&amp;R)：</translation>
    </message>
    <message id="TitleServerGroup">
        <source>Cloud Print Server</source>
        <translation>云打印服务器</translation>
    </message>
    <message id="TitleServerUseHttps">
        <source>Use H&amp;TTPS</source>
        <translation>使用 HTTPS(&amp;T)</translation>
    </message>
    <message id="TitleServerIPAddress">
        <source>Server &amp;address:</source>
        <translation>服务器地址(&amp;A)：</translation>
    </message>
    <message id="TitleServerPort">
        <source>&amp;Port:</source>
        <translation>端口(&amp;P)：</translation>
    </message>
    <message id="TitleProxyGroup">
        <source>Proxy Server</source>
        <translation>代理服务器</translation>
    </message>
    <message id="TitleProxyUseProxy">
        <source>Use Pro&amp;xy</source>
        <translation>使用代理(&amp;X)</translation>
    </message>
    <message id="TitleProxyIPAddress">
        <source>Proxy a&amp;ddress:</source>
        <translation>代理地址(&amp;D)：</translation>
    </message>
    <message id="TitleProxyPort">
        <source>P&amp;ort:</source>
        <translation>端口(&amp;O)：</translation>
    </message>
    <message id="TitleProxyUser">
        <source>User na&amp;me:</source>
        <translation>用户名(&amp;M)：</translation>
    </message>
    <message id="TitleProxyPasswd">
        <source>Pass&amp;word:</source>
        <translation>密码(&amp;W)：</translation>
    </message>
    <message id="TitleUID">
        <source>Print &amp;user ID:</source>
        <translation>打印用户 ID(&amp;U)：</translation>
    </message>
    <message id="TitleHelp">
        <source>Where do I find my print user ID?</source>
        <translation>如何获取打印用户 ID？</translation>
    </message>
    <message id="TitleCheckButton">
        <source>Test Co&amp;nnection</source>
        <translation>测试连接(&amp;N)</translation>
    </message>
    <message id="TitleCancleButton">
        <source>&amp;Cancel</source>
        <translation>取消(&amp;C)</translation>
    </message>
    <message id="TitleInstallButton">
        <source>&amp;Install Printer</source>
        <translation>安装打印机(&amp;I)</translation>
    </message>
    <message id="TitleSaveButton">
        <source>&amp;Save Settings</source>
        <translation>保存设置(&amp;S)</translation>
    </message>
    <!-- Menus of the app window -->
    <message id="MenuFile">
        <source>&amp;File</source>
        <translation>文件(&amp;F)</translation>
    </message>
    <message id="MenuPreferences">
        <source>&amp;Preferences…</source>
        <translation>偏好设置(&amp;P)…</translation>
    </message>
    <message id="MenuInstallDriver">
        <source>&amp;Install Printer Driver…</source>
        <translation>安装打印机驱动程序(&amp;I)…</translation>
    </message>
    <message id="MenuQuit">
        <source>&amp;Quit</source>
        <translation>退出(&amp;Q)</translation>
    </message>
    <message id="MenuHelp">
        <source>&amp;Help</source>
        <translation>帮助(&amp;H)</translation>
    </message>
    <message id="MenuHelpHowToGetUID">
        <source>&amp;Where Do I Find My Print User ID?</source>
        <translation>如何获取打印用户 ID(&amp;W)？</translation>
    </message>
    <!-- Alerts of the setup view -->
    <message id="AlertButtonOK">
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message id="WarnningTitleServerPort">
        <source>The server port is blank.</source>
        <translation>服务器端口为空。</translation>
    </message>
    <message id="WarnningInforServerPort">
        <source>Enter the port of the cloud print server, for example 80 for HTTP or 443 for HTTPS.</source>
        <translation>请输入云打印服务器的端口，例如 HTTP 为 80，HTTPS 为 443。</translation>
    </message>
    <message id="WarnningTitleProxyPort">
        <source>The proxy port is blank.</source>
        <translation>代理端口为空。</translation>
    </message>
    <message id="WarnningInforProxyPort">
        <source>Enter the port of the proxy server, or turn off “Use Proxy”.</source>
        <translation>请输入代理服务器的端口，或取消勾选“使用代理”。</translation>
    </message>
    <message id="WarnningTitleUIDPort">
        <source>The print user ID is blank.</source>
        <translation>打印用户 ID 为空。</translation>
    </message>
    <message id="WarnningInforUIDPort">
        <source>Enter your print user ID. The help button next to the field shows where to find it.</source>
        <translation>请输入您的打印用户 ID。点击输入框旁的帮助按钮可查看获取方法。</translation>
    </message>
    <message id="ErrorTitle">
        <source>Cannot Continue</source>
        <translation>无法继续</translation>
    </message>
    <message id="ErrorPleaseInputCorrectServerIP">
        <source>Enter the server address as four numbers from 0 to 255 separated by dots, for example 192.168.1.10.</source>
        <translation>请输入正确的服务器地址：以点分隔的四个 0 到 255 之间的数字，例如 192.168.1.10。</translation>
    </message>
    <message id="ErrorPleaseCheckSettings">
        <source>Signing in to the print service failed. Check the server address, the port, the proxy settings and your print user ID.</source>
        <translation>登录打印服务失败。请检查服务器地址、端口、代理设置和您的打印用户 ID。</translation>
    </message>
    <message id="ErrorTitleConnectSuccess">
        <source>Connection Succeeded</source>
        <translation>连接成功</translation>
    </message>
    <message id="ErrorInforConnectSuccess">
        <source>The print service accepted your print user ID.</source>
        <translation>打印服务已接受您的打印用户 ID。</translation>
    </message>
    <message id="SaveAlertTitle">
        <source>Do you want to save the changes you made?</source>
        <translation>是否保存您所做的更改？</translation>
    </message>
    <message id="SaveAlertMsg">
        <source>Your changes will be lost if you don’t save them.</source>
        <translation>如果不保存，您的更改将会丢失。</translation>
    </message>
    <message id="SaveAlertButtonSave">
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message id="SaveAlertButtonUnSave">
        <source>Don’t Save</source>
        <translation>不保存</translation>
    </message>
    <!-- Install view -->
    <message id="InforInstallingDriver">
        <source>Installing the printer driver…</source>
        <translation>正在安装打印机驱动程序…</translation>
    </message>
    <message id="InforInstallSuccess">
        <source>The printer driver has been installed. Click Finish to close.</source>
        <translation>打印机驱动程序已安装。请点击“完成”关闭。</translation>
    </message>
    <message id="InforInstallFail">
        <source>The printer driver could not be installed. Click Finish and open the app again to retry.</source>
        <translation>打印机驱动程序安装失败。请点击“完成”，然后重新打开本应用再试。</translation>
    </message>
    <message id="TitlButtonFinish">
        <source>&amp;Finish</source>
        <translation>完成(&amp;F)</translation>
    </message>
    <!-- Help window: the picture keys name image resources in the help folder -->
    <message id="TitleHelpWindow">
        <source>How to Find Your Print User ID</source>
        <translation>如何获取打印用户 ID</translation>
    </message>
    <message id="FileNameHelpPage1">
        <source>HelpPage1_en</source>
        <translation>HelpPage1_zh_CN</translation>
    </message>
    <message id="FileNameHelpPage2">
        <source>HelpPage2_en</source>
        <translation>HelpPage2_zh_CN</translation>
    </message>
    <message id="FileNameHelpPage3">
        <source>HelpPage3_en</source>
        <translation>HelpPage3_zh_CN</translation>
    </message>
    <message id="TitleHelpPage1">
        <source>1. Open the cloud print portal in your web browser and sign in with your company account.</source>
        <translation>1. 在浏览器中打开云打印门户，并使用公司账号登录。</translation>
    </message>
    <message id="TitleHelpPage2">
        <source>2. Click your name in the top right corner and choose “My Account”.</source>
        <translation>2. 点击右上角的用户名，然后选择“我的账户”。</translation>
    </message>
    <message id="TitleHelpPage3">
        <source>3. Your print user ID is the number under “Print user ID”. Type it into the setup window.</source>
        <translation>3. “打印用户 ID”下方的数字就是您的打印用户 ID，请将其填入设置窗口。</translation>
    </message>
    <message id="TitleHelpLastPage">
        <source>&amp;Back</source>
        <translation>上一页(&amp;B)</translation>
    </message>
    <message id="TitleHelpNextPage">
        <source>&amp;Next</source>
        <translation>下一页(&amp;N)</translation>
    </message>
    <message id="TitleHelpClose">
        <source>&amp;Close</source>
        <translation>关闭(&amp;C)</translation>
    </message>
    <message id="WarnningTitleStagingWrite">
        <source>Settings Not Saved</source>
        <translation>设置未保存</translation>
    </message>
    <message id="WarnningInforStagingWrite">
        <source>The settings could not be written to the temporary folder, so nothing was saved. Another user's settings file may be in the way (com.tamsk.Orbenst.plist in /tmp); ask your administrator to remove it, then try again.</source>
        <translation>无法将设置写入临时文件夹，因此未保存任何内容。可能有其他用户的设置文件（/tmp 中的 com.tamsk.Orbenst.plist）占用了该位置；请联系管理员将其删除，然后重试。</translation>
    </message>
    <!-- Command line and connection diagnosis -->
    <message id="CliConfigured">
        <source>The settings are in place.</source>
        <translation>设置已就位。</translation>
    </message>
    <message id="CliInstalled">
        <source>The driver is installed, the printer queue is created and the settings are in place.</source>
        <translation>驱动程序已安装，打印队列已创建，设置已就位。</translation>
    </message>
    <message id="CliNoteSecondStage">
        <source>The distributed print server did not confirm the user; the settings are saved all the same.</source>
        <translation>分布式打印服务器未确认该用户；设置仍会保存。</translation>
    </message>
    <message id="CliErrorUnknownOption">
        <source>Unknown option %1; see velquin --help.</source>
        <translation>未知选项 %1；请参阅 velquin --help。</translation>
    </message>
    <message id="CliErrorMissingValue">
        <source>The option %1 needs a value.</source>
        <translation>选项 %1 需要一个值。</translation>
    </message>
    <message id="CliErrorUnknownKeyInFile">
        <source>%1 holds a key that is not a setting of the setup window.</source>
        <translation>%1 中有不是设置窗口设置项的键。</translation>
    </message>
    <message id="CliErrorUnknownKey">
        <source>%1 is not a setting of the setup window.</source>
        <translation>%1 不是设置窗口中的设置项。</translation>
    </message>
    <message id="CliErrorFieldChanged">
        <source>The value given with %1 is not allowed in its field (the setup window would change it); nothing was saved.</source>
        <translation>%1 给出的值不符合该字段的规则（设置窗口会修改它）；未保存任何内容。</translation>
    </message>
    <message id="CliErrorFlagValue">
        <source>%1 must be &quot;1&quot; or &quot;0&quot;.</source>
        <translation>%1 必须为“1”或“0”。</translation>
    </message>
    <message id="CliErrorProxyForm">
        <source>The proxy %1 is not of the form A.B.C.D:PORT.</source>
        <translation>代理 %1 的格式不是 A.B.C.D:端口。</translation>
    </message>
    <message id="CliErrorSettingsFile">
        <source>The settings file %1 cannot be read as a property list or a JSON object.</source>
        <translation>无法将设置文件 %1 读取为属性列表或 JSON 对象。</translation>
    </message>
    <message id="CliErrorSettingsValue">
        <source>In the settings file, %1 is not a text, a whole number or a boolean.</source>
        <translation>设置文件中的 %1 不是文本、整数或布尔值。</translation>
    </message>
    <message id="CliErrorPasswordArgument">
        <source>The proxy password is never taken from the command line: use --proxy-password-stdin or --proxy-password-file FILE.</source>
        <translation>代理密码不能在命令行中给出：请使用 --proxy-password-stdin 或 --proxy-password-file 文件。</translation>
    </message>
    <message id="CliErrorPasswordFile">
        <source>The proxy password file %1 cannot be read.</source>
        <translation>无法读取代理密码文件 %1。</translation>
    </message>
    <message id="CliErrorTwoPasswords">
        <source>Give the proxy password on standard input or in a file, not both.</source>
        <translation>代理密码只能从标准输入或文件中任选其一给出。</translation>
    </message>
    <message id="CliErrorBlankServerPort">
        <source>The server port is blank.</source>
        <translation>云服务器端口不可为空。</translation>
    </message>
    <message id="CliErrorBlankProxyPort">
        <source>The proxy port is blank while the proxy is on.</source>
        <translation>启用代理时，代理端口不可为空。</translation>
    </message>
    <message id="CliErrorBlankPrintUserID">
        <source>The print user ID is blank.</source>
        <translation>打印用户 ID 不可为空。</translation>
    </message>
    <message id="CliErrorServerAddress">
        <source>The server address &quot;%1&quot; is not a dotted IPv4 address.</source>
        <translation>服务器地址“%1”不是有效的 IPv4 地址。</translation>
    </message>
    <message id="CliErrorNoNetworkAddress">
        <source>This computer has no network address of its own; connect it to a network first.</source>
        <translation>本机没有自己的网络地址；请先连接网络。</translation>
    </message>
    <message id="CliErrorUnreachable">
        <source>The cloud print server cannot be reached: %1.</source>
        <translation>无法连接云打印服务器：%1。</translation>
    </message>
    <message id="CliErrorSignInRefused">
        <source>The print service refused the sign-in: check the print user ID.</source>
        <translation>打印服务拒绝了登录：请检查打印用户 ID。</translation>
    </message>
    <message id="CliErrorAdminRefused">
        <source>Administrator rights were not given; nothing was placed.</source>
        <translation>未获得管理员权限；未放置任何内容。</translation>
    </message>
    <message id="CliErrorStaging">
        <source>The settings could not be written to %1.</source>
        <translation>无法将设置写入 %1。</translation>
    </message>
    <message id="CliErrorCopyFailed">
        <source>Placing the settings failed; see the system log.</source>
        <translation>放置设置失败；请查看系统日志。</translation>
    </message>
    <message id="CliErrorInstallFailed">
        <source>Installing the driver or creating the printer queue failed; see the system log.</source>
        <translation>安装驱动程序或创建打印队列失败；请查看系统日志。</translation>
    </message>
    <!-- Machine-wide settings: locked fields, and the command line writing them -->
    <message id="TooltipLockedSetting">
        <source>Set by your administrator in %1; it cannot be changed here.</source>
        <translation>由管理员在 %1 中设定，无法在此更改。</translation>
    </message>
    <message id="CliErrorLockedSetting">
        <source>%1 is locked by the administrator and cannot be changed; nothing was saved.</source>
        <translation>%1 已被管理员锁定，无法更改；未保存任何内容。</translation>
    </message>
    <message id="CliErrorLockWithoutSystem">
        <source>--lock works only together with --system.</source>
        <translation>--lock 只能与 --system 一起使用。</translation>
    </message>
    <message id="CliErrorSystemOption">
        <source>%1 cannot go into the machine-wide settings: every user of this computer can read them.</source>
        <translation>%1 不能写入本机的全局设置：这台电脑的每个用户都能读取它们。</translation>
    </message>
    <message id="CliErrorSystemNotRoot">
        <source>--system writes the machine-wide settings and must run as root (for example with sudo); nothing was written.</source>
        <translation>--system 写入本机的全局设置，必须以 root 身份运行（例如使用 sudo）；未写入任何内容。</translation>
    </message>
    <message id="CliErrorSystemNothing">
        <source>--system needs at least one setting (an option or --from FILE); nothing was written.</source>
        <translation>--system 至少需要一项设置（一个选项或 --from 文件）；未写入任何内容。</translation>
    </message>
    <message id="CliErrorSystemUnsupported">
        <source>Machine-wide settings files are not supported on this system; nothing was written.</source>
        <translation>此系统不支持全局设置文件；未写入任何内容。</translation>
    </message>
    <message id="CliErrorSystemWrite">
        <source>The machine-wide settings could not be written: %1.</source>
        <translation>无法写入本机的全局设置：%1。</translation>
    </message>
    <message id="CliSystemWritten">
        <source>The site defaults are in %1.</source>
        <translation>站点默认设置已写入 %1。</translation>
    </message>
    <message id="CliSystemLocked">
        <source>The locked settings are in %1.</source>
        <translation>锁定的设置已写入 %1。</translation>
    </message>
    <message id="MenuDiagnose">
        <source>&amp;Diagnose Connection…</source>
        <translation>诊断连接(&amp;D)…</translation>
    </message>
    <message id="DiagnoseTitle">
        <source>Connection Diagnosis</source>
        <translation>连接诊断</translation>
    </message>
    <message id="DiagnoseSummaryPass">
        <source>No check failed.</source>
        <translation>没有检查失败。</translation>
    </message>
    <message id="DiagnoseSummaryFail">
        <source>Some checks failed: see their hints.</source>
        <translation>部分检查失败：请查看提示。</translation>
    </message>
    <message id="DiagnoseCopy">
        <source>&amp;Copy</source>
        <translation>复制(&amp;C)</translation>
    </message>
    <message id="DiagnoseSave">
        <source>&amp;Save…</source>
        <translation>保存(&amp;S)…</translation>
    </message>
    <message id="DiagnoseClose">
        <source>C&amp;lose</source>
        <translation>关闭(&amp;L)</translation>
    </message>
    <message id="DiagnoseSaveTitle">
        <source>Save the Diagnosis</source>
        <translation>保存诊断报告</translation>
    </message>
    <message id="DiagnoseSaveFailed">
        <source>The report could not be saved.</source>
        <translation>无法保存报告。</translation>
    </message>
    <message id="QRCodeRootRefusedMessage">
        <source>The QR sign-in page cannot be shown</source>
        <translation>无法显示扫码登录页面</translation>
    </message>
    <message id="QRCodeRootRefusedInformative">
        <source>Velquin is running as root. The web view that shows the sign-in page protects your computer with a sandbox, which does not run as root. Start Velquin as your own user to sign in with the QR code. What you typed stays in the form.</source>
        <translation>Velquin 正以 root 身份运行。显示登录页面的网页组件用沙箱保护您的电脑，而沙箱不能以 root 身份运行。请以您自己的用户身份启动 Velquin 后再扫码登录。您已填写的内容保留在表单中。</translation>
    </message>
    <message id="InforReasonCancelled">
        <source>The administrator prompt was dismissed; nothing was installed.</source>
        <translation>管理员授权对话框已被关闭；未安装任何内容。</translation>
    </message>
    <message id="InforReasonRefused">
        <source>Administrator rights were not given; nothing was installed.</source>
        <translation>未获得管理员权限；未安装任何内容。</translation>
    </message>
    <message id="InforReasonNoAgent">
        <source>No program could ask for the administrator password (no authentication agent runs in this session); nothing was installed. Log in to a desktop session, or run velquin --configure --install in a terminal.</source>
        <translation>没有可以询问管理员密码的程序（此会话中没有运行身份验证代理）；未安装任何内容。请登录桌面会话，或在终端中运行 velquin --configure --install。</translation>
    </message>
    <message id="CliErrorNoAgent">
        <source>No program could ask for the administrator password (no authentication agent and no terminal); nothing was placed.</source>
        <translation>没有可以询问管理员密码的程序（没有身份验证代理，也没有终端）；未放置任何内容。</translation>
    </message>
    <!-- Names that assistive technology reads where a control's visible text does not tell it apart -->
    <message id="AccessibleHelpButton">
        <source>Help: where to find the print user ID</source>
        <translation>帮助：在哪里找到打印用户 ID</translation>
    </message>
    <message id="AccessibleServerPort">
        <source>Server port</source>
        <translation>服务器端口</translation>
    </message>
    <message id="AccessibleProxyPort">
        <source>Proxy port</source>
        <translation>代理端口</translation>
    </message>
    <message id="AccessibleProxyAddressPart">
        <source>Proxy address, part %1 of 4</source>
        <translation>代理地址，第 %1 部分，共 4 部分</translation>
    </message>
    <message id="HelpAccessiblePicture">
        <source>Help picture, page %1 of 3</source>
        <translation>帮助图片，第 %1 页，共 3 页</translation>
    </message>
    <message id="InstallAccessibleIcon">
        <source>Printer driver</source>
        <translation>打印机驱动程序</translation>
    </message>
    <message id="InstallAccessibleProgress">
        <source>Installation progress</source>
        <translation>安装进度</translation>
    </message>
    <message id="DiagnoseAccessibleList">
        <source>Connection checks</source>
        <translation>连接检查</translation>
    </message>
    <message id="DiagnoseColumnOutcome">
        <source>Outcome</source>
        <translation>结果</translation>
    </message>
    <message id="DiagnoseColumnCheck">
        <source>Check</source>
        <translation>检查项</translation>
    </message>
    <message id="DiagnoseColumnTime">
        <source>Time</source>
        <translation>用时</translation>
    </message>
    <message id="DiagnoseColumnDetail">
        <source>Details</source>
        <translation>详情</translation>
    </message>
    <!-- Preferences window: the Chinese texts are the ones it has always shown -->
    <message id="PrefsTitle">
        <source>Preferences</source>
        <translation>偏好设置</translation>
    </message>
    <message id="PrefsServerGroup">
        <source>Cloud Print Server</source>
        <translation>云服务器</translation>
    </message>
    <message id="PrefsCorpName">
        <source>&amp;Corporate name:</source>
        <translation>企业名(&amp;C)：</translation>
    </message>
    <message id="PrefsIPAddress">
        <source>&amp;IP address:</source>
        <translation>IP地址(&amp;I)：</translation>
    </message>
    <message id="PrefsPort">
        <source>&amp;Port:</source>
        <translation>端口(&amp;P)：</translation>
    </message>
    <message id="PrefsUseHttps">
        <source>Use &amp;HTTPS</source>
        <translation>使用HTTPS(&amp;H)</translation>
    </message>
    <message id="PrefsTestConnection">
        <source>&amp;Test Connection</source>
        <translation>测试连接(&amp;T)</translation>
    </message>
    <message id="PrefsProxyGroup">
        <source>Proxy</source>
        <translation>代理</translation>
    </message>
    <message id="PrefsUseProxy">
        <source>Use Pro&amp;xy</source>
        <translation>使用代理(&amp;X)</translation>
    </message>
    <message id="PrefsUserName">
        <source>&amp;User name:</source>
        <translation>用户名(&amp;U)：</translation>
    </message>
    <message id="PrefsPassword">
        <source>Pass&amp;word:</source>
        <translation>密码(&amp;W)：</translation>
    </message>
    <message id="PrefsLocalGroup">
        <source>Local Print Server</source>
        <translation>本地服务器</translation>
    </message>
    <message id="PrefsUseLocalServer">
        <source>Use Local Ser&amp;ver</source>
        <translation>启用本地服务器(&amp;V)</translation>
    </message>
    <message id="PrefsDingTalkGroup">
        <source>DingTalk User</source>
        <translation>钉钉用户</translation>
    </message>
    <message id="PrefsDingUID">
        <source>Us&amp;er ID:</source>
        <translation>用户ID(&amp;E)：</translation>
    </message>
    <message id="PrefsScanQRCode">
        <source>Scan &amp;QR Code for User Details</source>
        <translation>扫码获取用户信息(&amp;Q)</translation>
    </message>
    <message id="PrefsCancel">
        <source>Cance&amp;l</source>
        <translation>取消(&amp;L)</translation>
    </message>
    <message id="PrefsOK">
        <source>O&amp;K</source>
        <translation>确定(&amp;K)</translation>
    </message>
    <message id="PrefsAlertServerPortTitle">
        <source>Cloud server port error</source>
        <translation>云服务器端口错误</translation>
    </message>
    <message id="PrefsAlertServerPortBlank">
        <source>The cloud server port cannot be blank.</source>
        <translation>云服务器端口不可设置为空。</translation>
    </message>
    <message id="PrefsAlertProxyPortTitle">
        <source>Proxy port error</source>
        <translation>代理端口错误</translation>
    </message>
    <message id="PrefsAlertProxyPortBlank">
        <source>The proxy port cannot be blank when "Use Proxy" is selected.</source>
        <translation>当"使用代理"被勾选时，代理端口不可设置为空。</translation>
    </message>
    <message id="PrefsAlertLocalPortTitle">
        <source>Local server port error</source>
        <translation>本地服务器端口错误</translation>
    </message>
    <message id="PrefsAlertLocalPortBlank">
        <source>The local server port cannot be blank when "Use Local Server" is selected.</source>
        <translation>当"启用本地服务器"被勾选时，本地服务器端口不可设置为空。</translation>
    </message>
    <message id="PrefsAlertLocalPortNot443">
        <source>The local server port must be "443" when "Use HTTPS" is selected.</source>
        <translation>当"使用HTTPS"被勾选时，本地服务器端口需要设置为"443"。</translation>
    </message>
    <message id="PrefsAlertConnected">
        <source>Connected</source>
        <translation>连接成功</translation>
    </message>
    <message id="PrefsAlertServerConnected">
        <source>The cloud server answered.</source>
        <translation>云服务器连接成功!</translation>
    </message>
    <message id="PrefsAlertNotConnected">
        <source>Connection failed</source>
        <translation>连接失败</translation>
    </message>
    <message id="PrefsAlertServerNotConnected">
        <source>The cloud server could not be reached.
Check the "IP address", "Port" and "Corporate name" settings.</source>
        <translation>云服务器连接失败!
请检查"IP地址","端口"及"企业名"的设置。</translation>
    </message>
    <message id="PrefsAlertLocalConnected">
        <source>The local server answered.</source>
        <translation>本地服务器连接成功!</translation>
    </message>
    <message id="PrefsAlertLocalNotConnected">
        <source>The local server could not be reached.
Check the "IP address", "Port" and "Use HTTPS" settings.</source>
        <translation>本地服务器连接失败!
请检查"IP地址","端口"及"使用HTTPS"的设置。</translation>
    </message>
    <message id="PrefsAlertQRCodeUnavailableTitle">
        <source>The QR sign-in window cannot open</source>
        <translation>无法打开扫码窗口</translation>
    </message>
    <message id="PrefsAlertQRCodeUnavailable">
        <source>The QR sign-in component could not be loaded. Please reinstall the app.</source>
        <translation>扫码登录组件加载失败，请重新安装本程序。</translation>
    </message>
    <message id="PrefsAccessibleServerAddressPart">
        <source>Cloud server address, part %1 of 4</source>
        <translation>云服务器地址，第 %1 部分，共 4 部分</translation>
    </message>
    <message id="PrefsAccessibleProxyAddressPart">
        <source>Proxy address, part %1 of 4</source>
        <translation>代理地址，第 %1 部分，共 4 部分</translation>
    </message>
    <message id="PrefsAccessibleLocalAddressPart">
        <source>Local server address, part %1 of 4</source>
        <translation>本地服务器地址，第 %1 部分，共 4 部分</translation>
    </message>
    <message id="PrefsAccessibleServerPort">
        <source>Cloud server port</source>
        <translation>云服务器端口</translation>
    </message>
    <message id="PrefsAccessibleProxyPort">
        <source>Proxy port</source>
        <translation>代理端口</translation>
    </message>
    <message id="PrefsAccessibleLocalPort">
        <source>Local server port</source>
        <translation>本地服务器端口</translation>
    </message>
    <message id="PrefsAccessibleServerHttps">
        <source>Cloud server uses HTTPS</source>
        <translation>云服务器使用HTTPS</translation>
    </message>
    <message id="PrefsAccessibleLocalHttps">
        <source>Local server uses HTTPS</source>
        <translation>本地服务器使用HTTPS</translation>
    </message>
    <message id="PrefsAccessibleTestServer">
        <source>Test the cloud server connection</source>
        <translation>测试云服务器连接</translation>
    </message>
    <message id="PrefsAccessibleTestLocal">
        <source>Test the local server connection</source>
        <translation>测试本地服务器连接</translation>
    </message>
    <!-- QR sign-in window: the Chinese texts are the ones it has always shown -->
    <message id="QRTitle">
        <source>DingTalk QR Sign-in</source>
        <translation>钉钉扫码登录</translation>
    </message>
    <message id="QRTitleOk">
        <source>&amp;OK</source>
        <translation>确认(&amp;O)</translation>
    </message>
    <message id="QRTitleScanAgain">
        <source>&amp;Scan Again</source>
        <translation>重新扫描(&amp;S)</translation>
    </message>
    <message id="QRInstruction">
        <source>Scan the QR code below:</source>
        <translation>请扫描下方二维码:</translation>
    </message>
    <message id="QRTitleScanQRCodeAgain">
        <source>Scan A&amp;gain for User Details</source>
        <translation>重新扫码获取用户信息(&amp;G)</translation>
    </message>
    <message id="QRSignedIn">
        <source>Signed in: %1;
Email address: %2</source>
        <translation>已登录用户：%1；
Email地址：%2</translation>
    </message>
    <message id="QRSignInIncomplete">
        <source>Sign-in failed.</source>
        <translation>登录失败。</translation>
    </message>
    <message id="QRSignInFailed">
        <source>User: %1; sign-in failed.</source>
        <translation>登录用户：%1；登录失败。</translation>
    </message>
    <message id="QRUnknownUser">
        <source>unknown</source>
        <translation>未知</translation>
    </message>
    <message id="QRUserIDTitle">
        <source>&amp;User ID:</source>
        <translation>用户ID(&amp;U)：</translation>
    </message>
    <message id="QRAccessibleWebView">
        <source>DingTalk QR sign-in page</source>
        <translation>钉钉扫码登录页面</translation>
    </message>
    <!-- Command line without a graphical session -->
    <message id="CliErrorNoDisplay">
        <source>velquin needs a graphical session; see --help for --configure and --diagnose</source>
        <translation>velquin 需要图形会话；不使用图形界面时请参阅 --help 中的 --configure 和 --diagnose</translation>
    </message>
    <!-- What failed on the way to the print service: one line per cause -->
    <message id="CauseNoNetworkAddress">
        <source>This computer has no network address of its own.</source>
        <translation>这台电脑没有自己的网络地址。</translation>
    </message>
    <message id="CauseServerUnreachable">
        <source>The cloud print server cannot be reached.</source>
        <translation>无法连接云打印服务器。</translation>
    </message>
    <message id="CauseServerTimedOut">
        <source>The server took the connection but did not answer in time.</source>
        <translation>服务器接受了连接，但没有及时应答。</translation>
    </message>
    <message id="CauseTlsUntrusted">
        <source>The server&apos;s certificate is not signed by a trusted authority.</source>
        <translation>服务器的证书不是由受信任的机构签发的。</translation>
    </message>
    <message id="CauseTlsWrongHost">
        <source>The server&apos;s certificate is made out to another host.</source>
        <translation>服务器的证书是签发给另一台主机的。</translation>
    </message>
    <message id="CauseTlsExpired">
        <source>The server&apos;s certificate has expired or is not valid yet.</source>
        <translation>服务器的证书已过期或尚未生效。</translation>
    </message>
    <message id="CauseTlsHandshakeTimedOut">
        <source>The server took the connection but did not complete the secure handshake in time.</source>
        <translation>服务器接受了连接，但没有及时完成安全握手。</translation>
    </message>
    <message id="CauseTlsFailed">
        <source>The secure connection to the server failed.</source>
        <translation>与服务器的安全连接失败。</translation>
    </message>
    <message id="CauseProxyUnreachable">
        <source>The proxy cannot be reached.</source>
        <translation>无法连接代理服务器。</translation>
    </message>
    <message id="CauseProxyCredentials">
        <source>The proxy asks for credentials or refused the ones given.</source>
        <translation>代理服务器要求身份验证，或拒绝了所给的用户名和密码。</translation>
    </message>
    <message id="CauseProxyRefused">
        <source>The proxy refused the connection to the server.</source>
        <translation>代理服务器拒绝了到服务器的连接。</translation>
    </message>
    <message id="CauseServerError">
        <source>The server answered with an error of its own.</source>
        <translation>服务器应答了它自身的错误。</translation>
    </message>
    <message id="CauseAnswerTooLarge">
        <source>The server&apos;s answer is too large.</source>
        <translation>服务器的应答过大。</translation>
    </message>
    <message id="CauseNotPrintService">
        <source>The server that answered is not the print service.</source>
        <translation>应答的服务器不是打印服务。</translation>
    </message>
    <message id="CauseRefusedByService">
        <source>The print service refused the sign-in.</source>
        <translation>打印服务拒绝了登录。</translation>
    </message>
    <message id="CauseSeeDiagnosis">
        <source>For details, choose Help › Diagnose Connection…</source>
        <translation>详细信息请选择“帮助 › 诊断连接…”。</translation>
    </message>
    <!-- Saving off the window thread, failed placements, unreadable settings, the QR sign-in's end -->
    <message id="BusySigningIn">
        <source>Signing in to the print service…</source>
        <translation>正在登录打印服务…</translation>
    </message>
    <message id="BusyPlacing">
        <source>Placing the settings…</source>
        <translation>正在保存设置…</translation>
    </message>
    <message id="WarnningTitleCopyFailed">
        <source>Settings Not Saved</source>
        <translation>设置未保存</translation>
    </message>
    <message id="WarnningInforCopyFailed">
        <source>The settings could not be put in place: %1
Nothing was changed; what you typed is still in the window.</source>
        <translation>无法保存设置：%1
未做任何更改，您输入的内容仍保留在窗口中。</translation>
    </message>
    <message id="CopyReasonNoAgent">
        <source>No program could ask for the administrator password (no authentication agent runs in this session).</source>
        <translation>没有程序可以询问管理员密码（此会话中没有运行身份验证代理）。</translation>
    </message>
    <message id="CopyReasonNotStarted">
        <source>The administrator prompt could not be started.</source>
        <translation>无法启动管理员授权提示。</translation>
    </message>
    <message id="CopyReasonScriptFailed">
        <source>The copy script failed.</source>
        <translation>复制脚本执行失败。</translation>
    </message>
    <message id="WarnningTitleUnreadableFile">
        <source>Settings File Unreadable</source>
        <translation>无法读取设置文件</translation>
    </message>
    <message id="WarnningInforUnreadableFile">
        <source>The settings file %1 could not be read (%2). The window shows the defaults. The file is kept: when you save, it is moved aside as %3 followed by the date.</source>
        <translation>无法读取设置文件 %1（%2）。窗口中显示的是默认值。该文件会被保留：保存时，它会被移到一旁，改名为 %3 加上日期。</translation>
    </message>
    <message id="PrefsBusyTesting">
        <source>Testing the connection…</source>
        <translation>正在测试连接…</translation>
    </message>
    <message id="PrefsBusyCancel">
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message id="PrefsBusyPlacing">
        <source>Placing the settings…</source>
        <translation>正在保存设置…</translation>
    </message>
    <message id="PrefsAlertQRCodeFailedTitle">
        <source>QR Sign-in Failed</source>
        <translation>扫码登录失败</translation>
    </message>
    <message id="PrefsAlertQRCodeFailed">
        <source>The sign-in window ended without a result. Nothing was changed; scan the QR code again.</source>
        <translation>登录窗口意外结束，未获得结果。未做任何更改，请重新扫码。</translation>
    </message>
    <!-- Window look and keyboard: captions of the preferences window that stand before more than one field -->
    <message id="PrefsProxyIPAddress">
        <source>IP &amp;address:</source>
        <translation>IP地址(&amp;A)：</translation>
    </message>
    <message id="PrefsProxyPort">
        <source>P&amp;ort:</source>
        <translation>端口(&amp;O)：</translation>
    </message>
    <message id="PrefsUseHttpsForLocal">
        <source>Use HTTP&amp;S</source>
        <translation>使用HTTPS(&amp;S)</translation>
    </message>
    <message id="PrefsLocalIPAddress">
        <source>IP a&amp;ddress:</source>
        <translation>IP地址(&amp;D)：</translation>
    </message>
    <message id="PrefsLocalPort">
        <source>Po&amp;rt:</source>
        <translation>端口(&amp;R)：</translation>
    </message>
    <message id="PrefsTestLocalConnection">
        <source>Test Co&amp;nnection</source>
        <translation>测试连接(&amp;N)</translation>
    </message>
    <!-- Window look and keyboard: what Save and Install do, the About window -->
    <message id="TooltipSaveButton">
        <source>Keeps these settings and quits. No printer is set up.</source>
        <translation>保存这些设置并退出，不安装打印机。</translation>
    </message>
    <message id="TooltipInstallButton">
        <source>Keeps these settings, installs the printer driver and sets up the print queue.</source>
        <translation>保存这些设置，安装打印机驱动程序并创建打印队列。</translation>
    </message>
    <message id="MenuAbout">
        <source>&amp;About Velquin</source>
        <translation>关于 Velquin(&amp;A)</translation>
    </message>
    <message id="AboutTitle">
        <source>About Velquin</source>
        <translation>关于 Velquin</translation>
    </message>
    <message id="AboutVersion">
        <source>Version %1</source>
        <translation>版本 %1</translation>
    </message>
    <message id="AboutWhat">
        <source>Sets up this computer for the corporate cloud print service: the print server, the proxy, your print user ID, the printer driver and the print queue.</source>
        <translation>为本机设置企业云打印服务：打印服务器、代理、打印用户 ID、打印机驱动程序和打印队列。</translation>
    </message>
    <message id="AboutSettings">
        <source>Your settings:
%1
Settings for the whole computer:
%2</source>
        <translation>您的设置：
%1
整台电脑的设置：
%2</translation>
    </message>
    <message id="AboutClose">
        <source>&amp;Close</source>
        <translation>关闭(&amp;C)</translation>
    </message>
    <!-- Window look and keyboard: the table's own language, for what is chosen by language beyond
         texts (the QR window's local pages) -->
    <message id="StringTableLanguage">
        <source>en</source>
        <translation>zh_CN</translation>
    </message>
    <message id="InforInstallSuccessQueue">
        <source>The printer queue “%1” is set up with its driver. Click Finish to close.</source>
        <translation>打印队列“%1”及其驱动程序已设置完成。请点击“完成”关闭。</translation>
    </message>
    <message id="InstallProgressSettings">
        <source>Step 1 of 3: placing the settings…</source>
        <translation>第 1 步（共 3 步）：正在放置设置…</translation>
    </message>
    <message id="InstallProgressDriver">
        <source>Step 2 of 3: installing the printer driver…</source>
        <translation>第 2 步（共 3 步）：正在安装打印机驱动程序…</translation>
    </message>
    <message id="InstallProgressQueue">
        <source>Step 3 of 3: setting up the printer queue “%1”…</source>
        <translation>第 3 步（共 3 步）：正在设置打印队列“%1”…</translation>
    </message>
    <message id="InstallProgressBusy">
        <source>Another installation is using the package manager: waiting up to %1 seconds for it to finish…</source>
        <translation>另一个安装正在使用软件包管理器：最多等待 %1 秒，直到它完成…</translation>
    </message>
    <message id="InstallProgressInterrupted">
        <source>An earlier installation of packages was interrupted: completing it first (at most %1 seconds)…</source>
        <translation>之前的软件包安装被中断：正在先完成它（最多 %1 秒）…</translation>
    </message>
    <message id="InstallProgressReinstall">
        <source>The installed printer driver %1 is damaged or incomplete: installing it again…</source>
        <translation>已安装的打印机驱动程序 %1 已损坏或不完整：正在重新安装…</translation>
    </message>
    <message id="InstallDoneCreated">
        <source>The printer queue “%1” is set up.</source>
        <translation>打印队列“%1”已设置。</translation>
    </message>
    <message id="InstallDoneUpdated">
        <source>The printer queue “%1” is updated.</source>
        <translation>打印队列“%1”已更新。</translation>
    </message>
    <message id="InstallReasonNoScheduler">
        <source>The print scheduler (CUPS) does not answer: install the package cups or start it (systemctl start cups) and try again. Nothing was changed.</source>
        <translation>打印调度程序（CUPS）没有响应：请安装软件包 cups 或启动它（systemctl start cups），然后重试。未做任何更改。</translation>
    </message>
    <message id="InstallReasonNoBackend">
        <source>The settings are in place, but the print service's CUPS backend is missing (%1): install the print service's backend package for CUPS and run the install again. The driver was not installed and no printer queue was set up.</source>
        <translation>设置已就位，但缺少打印服务的 CUPS 后端（%1）：请安装打印服务的 CUPS 后端软件包，然后重新安装。驱动程序未安装，也未设置打印队列。</translation>
    </message>
    <message id="InstallReasonForeignQueue">
        <source>A printer queue “%1” already exists with the device URI %2; it is not this driver's queue and is left unchanged: choose another printer name. Nothing was changed.</source>
        <translation>打印队列“%1”已存在，其设备 URI 为 %2；它不是本驱动程序的队列，保持不变：请另选一个打印机名称。未做任何更改。</translation>
    </message>
    <message id="InstallReasonAdminQueue">
        <source>A printer queue “%1” already exists with another driver (%2); it is left unchanged: choose another printer name. Nothing was changed.</source>
        <translation>打印队列“%1”已存在，使用另一个驱动程序（%2）；它保持不变：请另选一个打印机名称。未做任何更改。</translation>
    </message>
    <message id="InstallReasonHeld">
        <source>The administrator holds the printer driver at version %1 (apt-mark hold), so version %2 was not installed: release it (apt-mark unhold strandle) or install the driver yourself, and try again. Nothing was changed.</source>
        <translation>管理员将打印机驱动程序锁定在版本 %1（apt-mark hold），因此未安装版本 %2：请解除锁定（apt-mark unhold strandle）或自行安装驱动程序，然后重试。未做任何更改。</translation>
    </message>
    <message id="InstallReasonDependencies">
        <source>The printer driver needs %1, which cannot be installed here: install it (apt-get update, then apt-get install %1) and try again. Nothing was changed.</source>
        <translation>打印机驱动程序需要 %1，但此处无法安装：请先安装（apt-get update，然后 apt-get install %1），再重试。未做任何更改。</translation>
    </message>
    <message id="InstallReasonBusy">
        <source>Another installation kept the package manager busy for %1 seconds: try again once it has finished. The settings are in place; no printer queue was set up.</source>
        <translation>另一个安装占用软件包管理器已达 %1 秒：请在它完成后重试。设置已就位；未设置打印队列。</translation>
    </message>
    <message id="InstallReasonInterrupted">
        <source>An earlier installation of packages was interrupted and could not be completed: repair the package system (dpkg --configure -a, then apt-get -f install) and try again.</source>
        <translation>之前被中断的软件包安装无法完成：请修复软件包系统（dpkg --configure -a，然后 apt-get -f install），再重试。</translation>
    </message>
    <message id="CliWarningPrintUserIDArgument">
        <source>The print user ID given on the command line can be read by other users of this computer while velquin runs; use --print-user-id-stdin or --print-user-id-file FILE.</source>
        <translation>命令行中给出的打印用户ID在 velquin 运行时可被这台计算机的其他用户读取；请改用 --print-user-id-stdin 或 --print-user-id-file FILE。</translation>
    </message>
    <message id="CliErrorPrintUserIDFile">
        <source>The print user ID file %1 cannot be read (it must be a regular file of at most 64 KiB).</source>
        <translation>无法读取打印用户ID文件 %1（它必须是不超过 64 KiB 的普通文件）。</translation>
    </message>
    <message id="CliErrorTwoPrintUserIDs">
        <source>Give the print user ID once: on standard input, in a file or as --print-user-id.</source>
        <translation>请只给出一次打印用户ID：通过标准输入、文件或 --print-user-id。</translation>
    </message>
    <message id="CliErrorTwoFromStdin">
        <source>Only one secret can come from standard input: give the other one in a file.</source>
        <translation>只有一个机密信息可以来自标准输入：请用文件给出另一个。</translation>
    </message>
    <message id="CliErrorSettingsFileKind">
        <source>The settings file %1 is not a regular file; nothing was saved.</source>
        <translation>设置文件 %1 不是普通文件；未保存任何内容。</translation>
    </message>
    <message id="CliErrorSettingsFileSize">
        <source>The settings file %1 is larger than 64 KiB; nothing was saved.</source>
        <translation>设置文件 %1 大于 64 KiB；未保存任何内容。</translation>
    </message>
    <message id="CliErrorTextValue">
        <source>The value given with %1 holds a control character or a character that no settings file can hold; nothing was saved.</source>
        <translation>%1 给出的值包含控制字符或设置文件无法保存的字符；未保存任何内容。</translation>
    </message>
    <message id="CliErrorSystemOnlySetting">
        <source>%1 is a setting of the preferences window: velquin --configure sets it only machine-wide, with --system.</source>
        <translation>%1 是偏好设置窗口的设置：velquin --configure 只能通过 --system 在整台计算机范围内设置它。</translation>
    </message>
    <message id="CliErrorAddressForm">
        <source>The address %1 is not of the form A.B.C.D:PORT.</source>
        <translation>地址 %1 的格式不是 A.B.C.D:端口。</translation>
    </message>
    <!-- The connection diagnosis report: its frame, each check's sentences and hints -->
    <message id="DiagnoseReportTitle">
        <source>velquin %1 diagnosis</source>
        <translation>velquin %1 诊断报告</translation>
    </message>
    <message id="DiagnoseReportHost">
        <source>host:</source>
        <translation>主机：</translation>
    </message>
    <message id="DiagnoseReportSystem">
        <source>system:</source>
        <translation>系统：</translation>
    </message>
    <message id="DiagnoseReportTime">
        <source>time:</source>
        <translation>时间：</translation>
    </message>
    <message id="DiagnoseReportSettings">
        <source>settings (value, where it comes from):</source>
        <translation>设置（值，来源）：</translation>
    </message>
    <message id="DiagnoseReportChecks">
        <source>checks:</source>
        <translation>检查：</translation>
    </message>
    <message id="DiagnoseReportHint">
        <source>hint: %1</source>
        <translation>建议：%1</translation>
    </message>
    <message id="DiagnoseSeparator">
        <source>; </source>
        <translation>；</translation>
    </message>
    <message id="DiagnoseOutcomePass">
        <source>PASS</source>
        <translation>通过</translation>
    </message>
    <message id="DiagnoseOutcomeFail">
        <source>FAIL</source>
        <translation>失败</translation>
    </message>
    <message id="DiagnoseOutcomeSkip">
        <source>SKIP</source>
        <translation>跳过</translation>
    </message>
    <message id="DiagnoseSourceLocked">
        <source>locked by %1</source>
        <translation>已由 %1 锁定</translation>
    </message>
    <message id="DiagnoseSourceUser">
        <source>your file</source>
        <translation>您的文件</translation>
    </message>
    <message id="DiagnoseSourceSite">
        <source>site file %1</source>
        <translation>站点文件 %1</translation>
    </message>
    <message id="DiagnoseSourceDefault">
        <source>the app&apos;s defaults</source>
        <translation>应用的默认值</translation>
    </message>
    <message id="DiagnoseSecretSet">
        <source>(set, not shown)</source>
        <translation>（已设置，不显示）</translation>
    </message>
    <message id="DiagnoseSecretEmpty">
        <source>(empty)</source>
        <translation>（空）</translation>
    </message>
    <message id="DiagnoseSkipPlainHttp">
        <source>the server is used over plain HTTP</source>
        <translation>服务器使用普通 HTTP</translation>
    </message>
    <message id="DiagnoseSkipNoProxy">
        <source>no proxy is used</source>
        <translation>未使用代理</translation>
    </message>
    <message id="DiagnoseSkipNoServerAddress">
        <source>no usable server address</source>
        <translation>没有可用的服务器地址</translation>
    </message>
    <message id="DiagnoseSkipUnreachable">
        <source>the server cannot be reached</source>
        <translation>无法连接服务器</translation>
    </message>
    <message id="DiagnoseSkipNoAddressForProxy">
        <source>no usable server address to reach through the proxy</source>
        <translation>没有可通过代理访问的可用服务器地址</translation>
    </message>
    <message id="DiagnoseSkipNoNetworkAddress">
        <source>no network address: the app sends no request</source>
        <translation>没有网络地址：应用不发送任何请求</translation>
    </message>
    <message id="DiagnoseSkipNoDistributed">
        <source>the first stage named no distributed print server</source>
        <translation>第一阶段未给出分布式打印服务器</translation>
    </message>
    <message id="DiagnoseSkipNoScheduler">
        <source>no scheduler</source>
        <translation>没有打印调度程序</translation>
    </message>
    <message id="DiagnoseSkipNoQueue">
        <source>no queue</source>
        <translation>没有打印队列</translation>
    </message>
    <message id="DiagnoseSettingsNoFile">
        <source>no settings file %1</source>
        <translation>没有设置文件 %1</translation>
    </message>
    <message id="DiagnoseSettingsUnreadable">
        <source>%1 cannot be read: %2</source>
        <translation>无法读取 %1：%2</translation>
    </message>
    <message id="DiagnoseSettingsNotADictionary">
        <source>%1 is not a property list with a dictionary</source>
        <translation>%1 不是包含字典的属性列表</translation>
    </message>
    <message id="DiagnoseSettingsMissing">
        <source>%1: %2 missing</source>
        <translation>%1：缺少 %2</translation>
    </message>
    <message id="DiagnoseSettingsNotAFlag">
        <source>%1: %2 not &quot;0&quot; or &quot;1&quot;</source>
        <translation>%1：%2 不是“0”或“1”</translation>
    </message>
    <message id="DiagnoseSettingsNotAPort">
        <source>%1: %2 not a port</source>
        <translation>%1：%2 不是端口号</translation>
    </message>
    <message id="DiagnoseSettingsRead">
        <source>%1, %2 keys</source>
        <translation>%1，%2 个键</translation>
    </message>
    <message id="DiagnoseSettingsSkippedFile">
        <source>skipped %1: %2</source>
        <translation>已跳过 %1：%2</translation>
    </message>
    <message id="DiagnoseHintSetUpFirst">
        <source>Set up printing first: the setup window&apos;s Save, or velquin --configure.</source>
        <translation>请先设置打印：设置窗口的“保存”，或 velquin --configure。</translation>
    </message>
    <message id="DiagnoseHintSaveAgain">
        <source>Save the settings again: the setup window&apos;s Save, or velquin --configure.</source>
        <translation>请重新保存设置：设置窗口的“保存”，或 velquin --configure。</translation>
    </message>
    <message id="DiagnoseHintSkippedFile">
        <source>An administrator&apos;s settings file was skipped: it must be owned by root, writable by root alone, and a property list of the app&apos;s settings with text values (see velquin(1)).</source>
        <translation>已跳过管理员的一个设置文件：该文件必须归 root 所有、只有 root 可写，并且是以文本为值的应用设置属性列表（参见 velquin(1)）。</translation>
    </message>
    <message id="DiagnoseNoAddress">
        <source>this computer has no IPv4 address besides the loopback</source>
        <translation>除回环地址外，这台电脑没有 IPv4 地址</translation>
    </message>
    <message id="DiagnoseAddressFound">
        <source>this computer&apos;s address: %1</source>
        <translation>本机地址：%1</translation>
    </message>
    <message id="DiagnoseServerNotIPv4">
        <source>&quot;%1&quot; is not a dotted IPv4 address</source>
        <translation>“%1”不是点分 IPv4 地址</translation>
    </message>
    <message id="DiagnoseServerBadPort">
        <source>port &quot;%1&quot; is not a port number</source>
        <translation>端口“%1”不是端口号</translation>
    </message>
    <message id="DiagnoseServerAddress">
        <source>the cloud print server: %1</source>
        <translation>云打印服务器：%1</translation>
    </message>
    <message id="DiagnoseHintServerIPv4">
        <source>Enter the cloud print server as four numbers 0 to 255 separated by dots.</source>
        <translation>请将云打印服务器输入为以点分隔的四个 0 到 255 的数字。</translation>
    </message>
    <message id="DiagnoseHintServerPort">
        <source>Enter the cloud print server&apos;s port, 1 to 65535.</source>
        <translation>请输入云打印服务器的端口，1 到 65535。</translation>
    </message>
    <message id="DiagnoseTcpThroughProxy">
        <source>requests go through the proxy (see proxy)</source>
        <translation>请求经由代理发送（参见 proxy）</translation>
    </message>
    <message id="DiagnoseTcpFailed">
        <source>no connection to %1: %2</source>
        <translation>无法连接 %1：%2</translation>
    </message>
    <message id="DiagnoseTcpConnected">
        <source>connected to %1</source>
        <translation>已连接 %1</translation>
    </message>
    <message id="DiagnoseLibcurlMissing">
        <source>libcurl could not start</source>
        <translation>libcurl 无法启动</translation>
    </message>
    <message id="DiagnoseHintReinstall">
        <source>Reinstall the app.</source>
        <translation>请重新安装应用。</translation>
    </message>
    <message id="DiagnoseTlsTrustedByBundle">
        <source>%1; trusted by %2</source>
        <translation>%1；受 %2 信任</translation>
    </message>
    <message id="DiagnoseTlsTrustedBySystem">
        <source>%1; trusted by the system&apos;s CA store</source>
        <translation>%1；受系统 CA 证书库信任</translation>
    </message>
    <message id="DiagnoseLibcurlSays">
        <source>libcurl: %1</source>
        <translation>libcurl：%1</translation>
    </message>
    <message id="DiagnoseTlsServerShows">
        <source>the server shows %1</source>
        <translation>服务器出示的证书：%1</translation>
    </message>
    <message id="DiagnoseHintTlsUntrustedBundle">
        <source>The server&apos;s certificate is not trusted by %1: ask for a certificate from a trusted authority, or add the authority to the app&apos;s CA bundle.</source>
        <translation>服务器的证书不受 %1 信任：请申请受信任机构签发的证书，或将该机构加入应用的 CA 证书包。</translation>
    </message>
    <message id="DiagnoseHintTlsUntrustedSystem">
        <source>The server&apos;s certificate is not trusted by the system&apos;s CA store: ask for a certificate from a trusted authority, or add the authority to the app&apos;s CA bundle.</source>
        <translation>服务器的证书不受系统 CA 证书库信任：请申请受信任机构签发的证书，或将该机构加入应用的 CA 证书包。</translation>
    </message>
    <message id="DiagnoseProxyTunnelOpen">
        <source>%1 as user &quot;%2&quot;: tunnel to %3 open</source>
        <translation>%1，用户“%2”：到 %3 的隧道已打开</translation>
    </message>
    <message id="DiagnoseProxyForwards">
        <source>%1 as user &quot;%2&quot;: the proxy forwards requests to %3 (HTTP %4)</source>
        <translation>%1，用户“%2”：代理将请求转发到 %3（HTTP %4）</translation>
    </message>
    <message id="DiagnoseProxyError">
        <source>proxy %1: %2</source>
        <translation>代理 %1：%2</translation>
    </message>
    <message id="DiagnoseProxyAnswered">
        <source>%1 as user &quot;%2&quot;: %3</source>
        <translation>%1，用户“%2”：%3</translation>
    </message>
    <message id="DiagnoseProxyCannotReach">
        <source>%1 as user &quot;%2&quot;: the proxy answered %3: it cannot reach %4</source>
        <translation>%1，用户“%2”：代理应答 %3：它无法连接 %4</translation>
    </message>
    <message id="DiagnoseHintProxyCannotReach">
        <source>The proxy cannot reach the server: check the server address and port, or ask the proxy&apos;s administrator.</source>
        <translation>代理无法连接服务器：请检查服务器地址和端口，或询问代理的管理员。</translation>
    </message>
    <message id="DiagnoseProxyPassedOn">
        <source>%1 as user &quot;%2&quot;: the proxy passed the request on</source>
        <translation>%1，用户“%2”：代理已转发请求</translation>
    </message>
    <message id="DiagnoseTransferSaw">
        <source>seen: %1</source>
        <translation>所见：%1</translation>
    </message>
    <message id="DiagnoseNoPrintUID">
        <source>no print user ID is stored</source>
        <translation>未保存打印用户ID</translation>
    </message>
    <message id="DiagnoseHintEnterPrintUID">
        <source>Enter the print user ID in the setup window, or velquin --configure --print-user-id.</source>
        <translation>请在设置窗口中输入打印用户ID，或使用 velquin --configure --print-user-id。</translation>
    </message>
    <message id="DiagnoseCloudAnswered">
        <source>The cloud print server answered code %1, msg %2</source>
        <translation>云打印服务器应答 code %1，msg %2</translation>
    </message>
    <message id="DiagnoseCloudAccepted">
        <source>the print user ID was accepted; distributed print server %1</source>
        <translation>打印用户ID已被接受；分布式打印服务器 %1</translation>
    </message>
    <message id="DiagnoseCloudAcceptedNoServer">
        <source>the print user ID was accepted; the answer names no distributed print server</source>
        <translation>打印用户ID已被接受；应答中没有分布式打印服务器</translation>
    </message>
    <message id="DiagnoseDistributedNotConfirmed">
        <source>%1 did not confirm the user</source>
        <translation>%1 未确认该用户</translation>
    </message>
    <message id="DiagnoseDistributedConfirmed">
        <source>%1 confirmed the user</source>
        <translation>%1 已确认该用户</translation>
    </message>
    <message id="DiagnoseHintDistributed">
        <source>The distributed print server is down or does not know the user: tell the print service&apos;s administrator.</source>
        <translation>分布式打印服务器已停止或不认识该用户：请告知打印服务的管理员。</translation>
    </message>
    <message id="DiagnoseNoLocalServer">
        <source>no local print server is used</source>
        <translation>未使用本地打印服务器</translation>
    </message>
    <message id="DiagnoseLocalServerStatus">
        <source>%1: login page status %2</source>
        <translation>%1：登录页状态 %2</translation>
    </message>
    <message id="DiagnoseLocalServerAnswered">
        <source>%1: login page answered 200</source>
        <translation>%1：登录页应答 200</translation>
    </message>
    <message id="DiagnoseHintLocalServer">
        <source>Check the local server&apos;s address, port and HTTPS setting in the preferences.</source>
        <translation>请在偏好设置中检查本地服务器的地址、端口和 HTTPS 设置。</translation>
    </message>
    <message id="DiagnoseSchedulerNotLoaded">
        <source>the scheduler queries cannot be loaded: %1</source>
        <translation>无法加载打印调度程序查询：%1</translation>
    </message>
    <message id="DiagnoseSchedulerSilent">
        <source>the scheduler at %1 does not answer</source>
        <translation>位于 %1 的打印调度程序没有应答</translation>
    </message>
    <message id="DiagnoseSchedulerAnswers">
        <source>the scheduler answers at %1</source>
        <translation>位于 %1 的打印调度程序已应答</translation>
    </message>
    <message id="DiagnoseHintStartCups">
        <source>Start CUPS (systemctl start cups) or check CUPS_SERVER.</source>
        <translation>请启动 CUPS（systemctl start cups）或检查 CUPS_SERVER。</translation>
    </message>
    <message id="DiagnoseNoQueue">
        <source>no queue with device URI quorrel:/</source>
        <translation>没有设备 URI 为 quorrel:/ 的打印队列</translation>
    </message>
    <message id="DiagnoseHintInstallPrinter">
        <source>Install the printer: File &gt; Install Printer Driver..., or velquin --configure --install.</source>
        <translation>请安装打印机：“文件 &gt; 安装打印机驱动…”，或 velquin --configure --install。</translation>
    </message>
    <message id="DiagnoseQueueIdle">
        <source>queue %1: idle</source>
        <translation>打印队列 %1：空闲</translation>
    </message>
    <message id="DiagnoseQueueProcessing">
        <source>queue %1: processing</source>
        <translation>打印队列 %1：正在处理</translation>
    </message>
    <message id="DiagnoseQueueStopped">
        <source>queue %1: stopped</source>
        <translation>打印队列 %1：已停止</translation>
    </message>
    <message id="DiagnoseQueueUnknown">
        <source>queue %1: state unknown</source>
        <translation>打印队列 %1：状态未知</translation>
    </message>
    <message id="DiagnoseQueueAccepting">
        <source>accepting jobs</source>
        <translation>接受作业</translation>
    </message>
    <message id="DiagnoseQueueRejecting">
        <source>rejecting jobs</source>
        <translation>拒绝作业</translation>
    </message>
    <message id="DiagnoseQueueDevice">
        <source>device URI %1</source>
        <translation>设备 URI %1</translation>
    </message>
    <message id="DiagnoseReasons">
        <source>reasons %1</source>
        <translation>原因 %1</translation>
    </message>
    <message id="DiagnoseNoReasons">
        <source>reasons none</source>
        <translation>无原因</translation>
    </message>
    <message id="DiagnoseMessage">
        <source>message &quot;%1&quot;</source>
        <translation>消息“%1”</translation>
    </message>
    <message id="DiagnoseHintEnableQueue">
        <source>Enable the queue and let it accept jobs: cupsenable %1; cupsaccept %1.</source>
        <translation>请启用该队列并让它接受作业：cupsenable %1; cupsaccept %1。</translation>
    </message>
    <message id="DiagnoseFilterMissing">
        <source>%1 is missing</source>
        <translation>缺少 %1</translation>
    </message>
    <message id="DiagnoseFilterFile">
        <source>%1, owner uid %2, mode %3</source>
        <translation>%1，所有者 uid %2，权限 %3</translation>
    </message>
    <message id="DiagnoseHintInstallDriver">
        <source>Install the printer driver again (it installs the filter).</source>
        <translation>请重新安装打印机驱动（它会安装过滤器）。</translation>
    </message>
    <message id="DiagnoseHintFilterOwner">
        <source>The scheduler runs only filters owned by root that no one else may change: reinstall the driver.</source>
        <translation>打印调度程序只运行归 root 所有且他人无法修改的过滤器：请重新安装驱动。</translation>
    </message>
    <message id="DiagnoseNoPpd">
        <source>the scheduler has no PPD for %1</source>
        <translation>打印调度程序没有 %1 的 PPD</translation>
    </message>
    <message id="DiagnosePpd">
        <source>PPD of %1: %2</source>
        <translation>%1 的 PPD：%2</translation>
    </message>
    <message id="DiagnosePpdNoNickName">
        <source>PPD of %1: no NickName</source>
        <translation>%1 的 PPD：没有 NickName</translation>
    </message>
    <message id="DiagnoseHintInstallDriverAgain">
        <source>Install the printer driver again.</source>
        <translation>请重新安装打印机驱动。</translation>
    </message>
    <message id="DiagnoseNoJob">
        <source>no job has been sent to %1</source>
        <translation>尚未向 %1 发送过作业</translation>
    </message>
    <message id="DiagnoseJobPending">
        <source>job %1: pending</source>
        <translation>作业 %1：等待中</translation>
    </message>
    <message id="DiagnoseJobHeld">
        <source>job %1: held</source>
        <translation>作业 %1：已挂起</translation>
    </message>
    <message id="DiagnoseJobProcessing">
        <source>job %1: processing</source>
        <translation>作业 %1：正在处理</translation>
    </message>
    <message id="DiagnoseJobStopped">
        <source>job %1: stopped</source>
        <translation>作业 %1：已停止</translation>
    </message>
    <message id="DiagnoseJobCanceled">
        <source>job %1: canceled</source>
        <translation>作业 %1：已取消</translation>
    </message>
    <message id="DiagnoseJobAborted">
        <source>job %1: aborted</source>
        <translation>作业 %1：已中止</translation>
    </message>
    <message id="DiagnoseJobCompleted">
        <source>job %1: completed</source>
        <translation>作业 %1：已完成</translation>
    </message>
    <message id="DiagnoseJobUnknown">
        <source>job %1: state unknown</source>
        <translation>作业 %1：状态未知</translation>
    </message>
    <message id="DiagnoseHintLastJob">
        <source>The last job did not print: see its reasons and the scheduler&apos;s error log.</source>
        <translation>上一个作业没有打印：请查看其原因和打印调度程序的错误日志。</translation>
    </message>
    <message id="DiagnoseNoSupplies">
        <source>the scheduler holds no supply levels for %1 (the filter reports them while a job prints)</source>
        <translation>打印调度程序没有 %1 的耗材余量（过滤器在作业打印时报告）</translation>
    </message>
    <message id="DiagnoseSupplies">
        <source>supplies %1: %2 %</source>
        <translation>耗材 %1：%2 %</translation>
    </message>
    <message id="DiagnoseHintNoNetworkAddress">
        <source>Connect to a network (cable, Wi-Fi or VPN); the app signs in only with an address of its own.</source>
        <translation>请连接网络（有线、Wi-Fi 或 VPN）；应用只用自己的地址登录。</translation>
    </message>
    <message id="DiagnoseHintServerUnreachable">
        <source>Check the server address and port, and that a firewall lets this computer reach the server.</source>
        <translation>请检查服务器地址和端口，以及防火墙是否允许这台电脑连接服务器。</translation>
    </message>
    <message id="DiagnoseHintServerTimedOut">
        <source>The server is overloaded or is not the print service: check the address and port, or tell the print service&apos;s administrator.</source>
        <translation>服务器过载或不是打印服务：请检查地址和端口，或告知打印服务的管理员。</translation>
    </message>
    <message id="DiagnoseHintTlsUntrusted">
        <source>Ask for a certificate from a trusted authority, or add the authority to the system&apos;s certificate store.</source>
        <translation>请申请受信任机构签发的证书，或将该机构加入系统的证书库。</translation>
    </message>
    <message id="DiagnoseHintTlsWrongHost">
        <source>Check the server address: the certificate must name it. If it is right, the server needs a certificate for this address.</source>
        <translation>请检查服务器地址：证书必须写明该地址。如果地址正确，服务器需要此地址的证书。</translation>
    </message>
    <message id="DiagnoseHintTlsExpired">
        <source>Check this computer&apos;s date and time; if they are right, the server needs a new certificate.</source>
        <translation>请检查这台电脑的日期和时间；如果正确，服务器需要新的证书。</translation>
    </message>
    <message id="DiagnoseHintTlsHandshakeTimedOut">
        <source>Check that the port serves HTTPS (or turn HTTPS off for a plain HTTP port).</source>
        <translation>请检查该端口是否提供 HTTPS（普通 HTTP 端口请关闭 HTTPS）。</translation>
    </message>
    <message id="DiagnoseHintTlsFailed">
        <source>Check that the port serves HTTPS and that the HTTPS setting matches the server.</source>
        <translation>请检查该端口是否提供 HTTPS，以及 HTTPS 设置是否与服务器一致。</translation>
    </message>
    <message id="DiagnoseHintProxyUnreachable">
        <source>Check the proxy address and port, and that the proxy runs.</source>
        <translation>请检查代理地址和端口，以及代理是否在运行。</translation>
    </message>
    <message id="DiagnoseHintProxyCredentials">
        <source>Check the proxy user name and password.</source>
        <translation>请检查代理用户名和密码。</translation>
    </message>
    <message id="DiagnoseHintProxyRefused">
        <source>Ask the proxy&apos;s administrator to let this computer reach the print server.</source>
        <translation>请让代理的管理员允许这台电脑访问打印服务器。</translation>
    </message>
    <message id="DiagnoseHintServerError">
        <source>The print service has a fault: try again later or tell its administrator.</source>
        <translation>打印服务出现故障：请稍后重试或告知其管理员。</translation>
    </message>
    <message id="DiagnoseHintAnswerTooLarge">
        <source>The address and port lead to another kind of server: check them.</source>
        <translation>该地址和端口指向另一种服务器：请检查它们。</translation>
    </message>
    <message id="DiagnoseHintNotPrintService">
        <source>Check the server address, port and HTTPS setting: another kind of server answers there.</source>
        <translation>请检查服务器地址、端口和 HTTPS 设置：在那里应答的是另一种服务器。</translation>
    </message>
    <message id="DiagnoseHintRefusedByService">
        <source>Check the print user ID; the print service does not accept it.</source>
        <translation>请检查打印用户ID；打印服务不接受它。</translation>
    </message>
    <!-- The scripts' reasons and warnings: the keys of their keyed lines, each English text
         the script's own words -->
    <message id="InstallReasonNoFolder">
        <source>cannot locate the script's folder</source>
        <translation>安装脚本找不到自己所在的文件夹。请重新安装本应用（apt-get install --reinstall velquin）。</translation>
    </message>
    <message id="InstallReasonNoScriptLines">
        <source>cannot read %1; reinstall the app (apt-get install --reinstall velquin)</source>
        <translation>无法读取 %1；请重新安装本应用（apt-get install --reinstall velquin）。</translation>
    </message>
    <message id="InstallReasonUsage">
        <source>usage: InstallPkg.sh RESOURCES PRINTER_NAME quorrel:/ USER_ID USER_PREFERENCE_FILE STAGED_NAME / -allowUntrusted (%1 arguments given)</source>
        <translation>安装脚本以 %1 个参数启动，而它需要 8 个参数。未做任何更改。</translation>
    </message>
    <message id="InstallReasonResourcesRelative">
        <source>the resources folder is not an absolute path: %1</source>
        <translation>资源文件夹 %1 不是绝对路径。未做任何更改。</translation>
    </message>
    <message id="InstallReasonNoResources">
        <source>no resources folder %1</source>
        <translation>资源文件夹 %1 不存在。未做任何更改。</translation>
    </message>
    <message id="InstallReasonOtherResources">
        <source>%1 is not the resources folder of this script (%2)</source>
        <translation>%1 不是安装脚本的资源文件夹（%2）。未做任何更改。</translation>
    </message>
    <message id="InstallReasonNoPackage">
        <source>the driver package %1 is missing; reinstall the app (apt-get install --reinstall velquin)</source>
        <translation>缺少驱动程序软件包 %1：请重新安装本应用（apt-get install --reinstall velquin）。未做任何更改。</translation>
    </message>
    <message id="InstallReasonNoCopyScript">
        <source>the copy script %1 is missing; reinstall the app (apt-get install --reinstall velquin)</source>
        <translation>缺少复制脚本 %1：请重新安装本应用（apt-get install --reinstall velquin）。未做任何更改。</translation>
    </message>
    <message id="InstallReasonDeviceURI">
        <source>the device URI must be %1, not %2</source>
        <translation>设备 URI 必须是 %1，而不是 %2。未做任何更改。</translation>
    </message>
    <message id="InstallReasonPreferenceFile">
        <source>not an absolute, normalised user preference file path: %1</source>
        <translation>%1 不是用户设置文件的规范绝对路径。未做任何更改。</translation>
    </message>
    <message id="InstallReasonStagingName">
        <source>not a staging name: %1</source>
        <translation>%1 不是暂存设置的名称。未做任何更改。</translation>
    </message>
    <message id="InstallReasonTarget">
        <source>the install target must be /, not %1</source>
        <translation>安装目标必须是 /，而不是 %1。未做任何更改。</translation>
    </message>
    <message id="InstallReasonLastArgument">
        <source>the last argument must be -allowUntrusted, not %1</source>
        <translation>最后一个参数必须是 -allowUntrusted，而不是 %1。未做任何更改。</translation>
    </message>
    <message id="InstallReasonTestRoot">
        <source>VELQUIN_TEST_ROOT is not an absolute path</source>
        <translation>VELQUIN_TEST_ROOT 不是绝对路径。未做任何更改。</translation>
    </message>
    <message id="InstallReasonAptConfig">
        <source>cannot ask apt where the package database is</source>
        <translation>软件包管理器（apt）无法给出其软件包数据库的位置。未做任何更改。</translation>
    </message>
    <message id="InstallReasonNoPrinterName">
        <source>no printer name given; nothing was changed</source>
        <translation>未给出打印机名称。未做任何更改。</translation>
    </message>
    <message id="InstallReasonShortenName">
        <source>cannot shorten the printer name; nothing was changed</source>
        <translation>无法将打印机名称缩短为队列名称。未做任何更改。</translation>
    </message>
    <message id="InstallReasonNoClients">
        <source>the CUPS client programs lpstat and lpadmin are missing: install the package cups-client (apt-get install cups-client) and try again; nothing was changed</source>
        <translation>缺少 CUPS 客户端程序 lpstat 和 lpadmin：请安装软件包 cups-client（apt-get install cups-client）后重试。未做任何更改。</translation>
    </message>
    <message id="InstallReasonPackageVersion">
        <source>cannot read the version of %1; reinstall the app (apt-get install --reinstall velquin); nothing was changed</source>
        <translation>无法读取驱动程序软件包 %1 的版本：请重新安装本应用（apt-get install --reinstall velquin）。未做任何更改。</translation>
    </message>
    <message id="InstallReasonDamagedNewer">
        <source>the installed driver strandle %1 is damaged (files missing or changed) and is newer than the bundled %2: reinstall it (apt-get install --reinstall strandle) and try again; nothing was changed</source>
        <translation>已安装的打印机驱动程序 %1 已损坏（文件缺失或被更改），且比随附的 %2 更新：请重新安装它（apt-get install --reinstall strandle）后重试。未做任何更改。</translation>
    </message>
    <message id="InstallReasonAptRefuses">
        <source>apt cannot install the driver package (%1): repair the package system (apt-get -f install) and try again; nothing was changed</source>
        <translation>软件包管理器无法安装打印机驱动程序（%1）：请修复软件包系统（apt-get -f install）后重试。未做任何更改。</translation>
    </message>
    <message id="InstallReasonSettings">
        <source>step 1 of 3, placing the settings, failed; nothing was installed</source>
        <translation>第 1 步（共 3 步）放置设置失败。未安装任何内容。</translation>
    </message>
    <message id="InstallReasonDriverCause">
        <source>step 2 of 3, installing the driver package, failed (%1); the settings are in place, no printer queue was set up</source>
        <translation>第 2 步（共 3 步）安装打印机驱动程序失败（%1）。设置已就位；未设置打印队列。</translation>
    </message>
    <message id="InstallReasonDriver">
        <source>step 2 of 3, installing the driver package, failed; the settings are in place, no printer queue was set up</source>
        <translation>第 2 步（共 3 步）安装打印机驱动程序失败。设置已就位；未设置打印队列。</translation>
    </message>
    <message id="InstallReasonRepair">
        <source>step 2 of 3, installing the driver package again over its half-installed copy, failed; the settings are in place, no printer queue was set up</source>
        <translation>第 2 步（共 3 步）在安装了一半的驱动程序上重新安装失败。设置已就位；未设置打印队列。</translation>
    </message>
    <message id="InstallReasonNotConfigured">
        <source>step 2 of 3: the driver package strandle is not configured after apt (%1): repair it (apt-get -f install) and try again; the settings are in place, no printer queue was set up</source>
        <translation>第 2 步（共 3 步）：安装后打印机驱动程序未配置（%1）：请修复它（apt-get -f install）后重试。设置已就位；未设置打印队列。</translation>
    </message>
    <message id="InstallReasonNoPPD">
        <source>step 2 of 3: the driver package did not install %1: reinstall it (apt-get install --reinstall strandle) and try again; the settings are in place, no printer queue was set up</source>
        <translation>第 2 步（共 3 步）：打印机驱动程序没有安装 %1：请重新安装它（apt-get install --reinstall strandle）后重试。设置已就位；未设置打印队列。</translation>
    </message>
    <message id="InstallReasonQueue">
        <source>step 3 of 3, setting up the printer queue '%1' with device URI %2, failed (%3); the settings and the driver are in place</source>
        <translation>第 3 步（共 3 步）使用设备 URI %2 设置打印队列“%1”失败（%3）。设置和驱动程序已就位。</translation>
    </message>
    <message id="InstallReasonQueueURI">
        <source>step 3 of 3: the printer queue '%1' does not use %2 after lpadmin; the settings and the driver are in place</source>
        <translation>第 3 步（共 3 步）：设置后打印队列“%1”没有使用 %2。设置和驱动程序已就位。</translation>
    </message>
    <message id="CopyReasonNoFolder">
        <source>cannot locate myself</source>
        <translation>复制脚本找不到自己所在的文件夹。请重新安装本应用（apt-get install --reinstall velquin）。</translation>
    </message>
    <message id="CopyReasonNoScriptLines">
        <source>cannot read %1; reinstall the app (apt-get install --reinstall velquin)</source>
        <translation>无法读取 %1；请重新安装本应用（apt-get install --reinstall velquin）。</translation>
    </message>
    <message id="CopyReasonTestRoot">
        <source>VELQUIN_TEST_ROOT is not an absolute path</source>
        <translation>VELQUIN_TEST_ROOT 不是绝对路径。设置未放置。</translation>
    </message>
    <message id="CopyReasonUsage">
        <source>usage: CopyPlist.sh USER_PREFERENCE_FILE STAGED_NAME -allowUntrusted (%1 arguments given)</source>
        <translation>复制脚本以 %1 个参数启动，而它需要 3 个参数。设置未放置。</translation>
    </message>
    <message id="CopyReasonPreferenceFile">
        <source>not an absolute, normalised user preference file path: %1</source>
        <translation>%1 不是用户设置文件的规范绝对路径。设置未放置。</translation>
    </message>
    <message id="CopyReasonStagingName">
        <source>not a staging name: %1</source>
        <translation>%1 不是暂存设置的名称。设置未放置。</translation>
    </message>
    <message id="CopyReasonLastArgument">
        <source>the last argument must be -allowUntrusted, not %1</source>
        <translation>最后一个参数必须是 -allowUntrusted，而不是 %1。设置未放置。</translation>
    </message>
    <message id="CopyReasonNoRebuild">
        <source>velquin-rebuild-settings is missing beside the helper; reinstall the app (apt-get install --reinstall velquin)</source>
        <translation>管理员助手旁缺少 velquin-rebuild-settings：请重新安装本应用（apt-get install --reinstall velquin）。设置未放置。</translation>
    </message>
    <message id="CopyReasonUserNotNumber">
        <source>the requesting user id is not a number: %1</source>
        <translation>提出请求的用户的用户 ID 不是数字：%1。设置未放置。</translation>
    </message>
    <message id="CopyReasonNoUser">
        <source>no user with id %1</source>
        <translation>不存在 ID 为 %1 的用户。设置未放置。</translation>
    </message>
    <message id="CopyReasonNoGroup">
        <source>no group for user id %1</source>
        <translation>ID 为 %1 的用户没有所属组。设置未放置。</translation>
    </message>
    <message id="CopyReasonInspect">
        <source>cannot inspect %1</source>
        <translation>无法检查 %1。设置未放置。</translation>
    </message>
    <message id="CopyReasonLink">
        <source>refusing %1: it is a symbolic link</source>
        <translation>拒绝 %1：它是符号链接。设置未放置。</translation>
    </message>
    <message id="CopyReasonNoStaged">
        <source>no staged settings file %1</source>
        <translation>暂存的设置文件 %1 不存在。设置未放置。</translation>
    </message>
    <message id="CopyReasonStagedOwner">
        <source>refusing %1: owned by user id %2, not by the user who asked (%3)</source>
        <translation>拒绝暂存的设置文件 %1：它属于用户 ID %2，而不是提出请求的用户（%3）。设置未放置。</translation>
    </message>
    <message id="CopyReasonStagedSize">
        <source>refusing %1: %2 bytes, more than a settings file holds (%3)</source>
        <translation>拒绝暂存的设置文件 %1：它有 %2 字节，超过了设置文件的上限（%3）。设置未放置。</translation>
    </message>
    <message id="CopyReasonCreateFolder">
        <source>cannot create %1 (the disk is full or the folder is read-only); the settings were not placed</source>
        <translation>无法创建 %1（磁盘已满或文件夹为只读）。设置未放置。</translation>
    </message>
    <message id="CopyReasonOpenFolder">
        <source>cannot open %1</source>
        <translation>无法打开 %1。设置未放置。</translation>
    </message>
    <message id="CopyReasonLocked">
        <source>another copy of the settings is still running; try again</source>
        <translation>另一个设置复制仍在进行：请重试。设置未放置。</translation>
    </message>
    <message id="CopyReasonLeftover">
        <source>cannot remove %1, left by an earlier run</source>
        <translation>无法删除先前运行留下的 %1。设置未放置。</translation>
    </message>
    <message id="CopyReasonUserLeftovers">
        <source>cannot remove what an earlier run left in %1</source>
        <translation>无法删除先前运行在 %1 中留下的文件。设置未放置。</translation>
    </message>
    <message id="CopyReasonWriteSystem">
        <source>cannot write in %1 (the disk is full or the folder is read-only); the settings were not placed</source>
        <translation>无法写入 %1（磁盘已满或文件夹为只读）。设置未放置。</translation>
    </message>
    <message id="CopyReasonReadStaged">
        <source>cannot read %1 as the user who asked</source>
        <translation>无法以提出请求的用户身份读取暂存的设置文件 %1。设置未放置。</translation>
    </message>
    <message id="CopyReasonStagedEmpty">
        <source>refusing %1: it is empty</source>
        <translation>拒绝暂存的设置文件 %1：它是空的。设置未放置。</translation>
    </message>
    <message id="CopyReasonStagedTooLarge">
        <source>refusing %1: it holds more than %2 bytes, more than a settings file holds</source>
        <translation>拒绝暂存的设置文件 %1：它超过 %2 字节，超过了设置文件的上限。设置未放置。</translation>
    </message>
    <message id="CopyReasonStagedNotPlist">
        <source>refusing %1: it is not an XML property list</source>
        <translation>拒绝暂存的设置文件 %1：它不是 XML 属性列表。设置未放置。</translation>
    </message>
    <message id="CopyReasonStagedTooDeep">
        <source>refusing %1: it nests more than %2 levels deep</source>
        <translation>拒绝暂存的设置文件 %1：它的嵌套超过 %2 层。设置未放置。</translation>
    </message>
    <message id="CopyReasonStagedNoDictionary">
        <source>refusing %1: it is not an XML property list with a dictionary</source>
        <translation>拒绝暂存的设置文件 %1：它不是包含字典的 XML 属性列表。设置未放置。</translation>
    </message>
    <message id="CopyReasonStagedUnwritable">
        <source>refusing %1: its settings cannot be written as a property list</source>
        <translation>拒绝暂存的设置文件 %1：其中的设置无法写成属性列表。设置未放置。</translation>
    </message>
    <message id="CopyReasonRebuild">
        <source>%2</source>
        <translation>无法重建设置（%2）。设置未放置。</translation>
    </message>
    <message id="CopyReasonOwner">
        <source>cannot give %1 to %2</source>
        <translation>无法将 %1 的所有者设为 %2。设置未放置。</translation>
    </message>
    <message id="CopyReasonMode">
        <source>cannot set the mode of %1</source>
        <translation>无法设置 %1 的权限。设置未放置。</translation>
    </message>
    <message id="CopyReasonWriteUser">
        <source>cannot write in %1 as user id %2 (the disk is full, the folder is read-only or not the user's); the settings were not placed</source>
        <translation>无法以用户 ID %2 写入 %1（磁盘已满、文件夹为只读或不属于该用户）。设置未放置。</translation>
    </message>
    <message id="CopyReasonNameBackup">
        <source>cannot name a backup in %1</source>
        <translation>无法在 %1 中命名备份。设置未放置。</translation>
    </message>
    <message id="CopyReasonKeepOld">
        <source>cannot keep the old %1</source>
        <translation>无法保留旧的 %1。设置未放置。</translation>
    </message>
    <message id="CopyReasonPlace">
        <source>cannot place %1</source>
        <translation>无法放置 %1。设置未放置。</translation>
    </message>
    <message id="CopyReasonPlaceUser">
        <source>cannot place %1 as user id %2</source>
        <translation>无法以用户 ID %2 放置 %1。已恢复先前的设置。</translation>
    </message>
    <message id="CopyWarningStagedLeft">
        <source>placed, but could not remove %1</source>
        <translation>设置已放置，但无法删除暂存文件 %1。</translation>
    </message>
    <message id="AdminReasonNoFolder">
        <source>cannot locate myself</source>
        <translation>管理员助手找不到自己所在的文件夹。请重新安装本应用（apt-get install --reinstall velquin）。</translation>
    </message>
    <message id="AdminReasonNoResources">
        <source>no resources folder beside %1</source>
        <translation>管理员助手旁（%1）没有资源文件夹。请重新安装本应用（apt-get install --reinstall velquin）。</translation>
    </message>
    <message id="AdminReasonNoUid">
        <source>PKEXEC_UID does not name the user who asked: %1</source>
        <translation>PKEXEC_UID 未指明提出请求的用户：%1。</translation>
    </message>
    <message id="AdminReasonNoUser">
        <source>no user with id %1</source>
        <translation>不存在 ID 为 %1 的用户。</translation>
    </message>
    <message id="AdminReasonUsage">
        <source>usage: velquin-admin /bin/bash SCRIPT ARGUMENT...</source>
        <translation>管理员助手只能用 /bin/bash 运行本应用的脚本。</translation>
    </message>
    <message id="AdminReasonShell">
        <source>only /bin/bash runs the app's scripts, not: %1</source>
        <translation>只能用 /bin/bash 运行本应用的脚本，而不是 %1。</translation>
    </message>
    <message id="AdminReasonScriptPath">
        <source>the script path is not absolute and normalised: %1</source>
        <translation>脚本路径 %1 不是规范的绝对路径。</translation>
    </message>
    <message id="AdminReasonNoScript">
        <source>no such script: %1</source>
        <translation>脚本 %1 不存在。</translation>
    </message>
    <message id="AdminReasonOtherScript">
        <source>not one of the app's scripts in %1: %2</source>
        <translation>%2 不是 %1 中本应用的脚本。</translation>
    </message>
    <message id="AdminReasonCopyArguments">
        <source>CopyPlist.sh takes 3 arguments, not %1</source>
        <translation>复制脚本需要 3 个参数，而不是 %1 个。</translation>
    </message>
    <message id="AdminReasonInstallArguments">
        <source>InstallPkg.sh takes 8 arguments, not %1</source>
        <translation>安装脚本需要 8 个参数，而不是 %1 个。</translation>
    </message>
    <message id="AdminReasonResources">
        <source>not the resources folder %1: %2</source>
        <translation>%2 不是资源文件夹 %1。</translation>
    </message>
    <message id="AdminReasonPreferenceFile">
        <source>not a user preference file path: %1</source>
        <translation>%1 不是用户设置文件的路径。</translation>
    </message>
    <message id="AdminReasonStagingName">
        <source>not a staging name: %1</source>
        <translation>%1 不是暂存设置的名称。</translation>
    </message>
    <message id="AdminReasonDeviceURI">
        <source>the device URI must be quorrel:/, not %1</source>
        <translation>设备 URI 必须是 quorrel:/，而不是 %1。</translation>
    </message>
    <message id="AdminReasonTarget">
        <source>the install target must be /, not %1</source>
        <translation>安装目标必须是 /，而不是 %1。</translation>
    </message>
    <message id="AdminReasonLastArgument">
        <source>the last argument must be -allowUntrusted, not %1</source>
        <translation>最后一个参数必须是 -allowUntrusted，而不是 %1。</translation>
    </message>
</context>
</TS>

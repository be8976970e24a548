<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<!-- The app's string table, ID-based: qtTrId(id) gives the translation, or the id
     itself when there is none. Both files hold the same ids. -->
<context>
    <name></name>
    <!-- Setup view -->
    <message id="TitleUISave">
        <source>Cloud Print Setup</source>
        <translation>Cloud Print Setup</translation>
    </message>
    <message id="TitlePrinterDescriptionName">
        <source>P&amp;rinter name:</source>
        <translation>P&amp;rinter name:</translation>
    </message>
    <message id="TitleServerGroup">
        <source>Cloud Print Server</source>
        <translation>Cloud Print Server</translation>
    </message>
    <message id="TitleServerUseHttps">
        <source>Use H&amp;TTPS</source>
        <translation>Use H&amp;TTPS</translation>
    </message>
    <message id="TitleServerIPAddress">
        <source>Server &amp;address:</source>
        <translation>Server &amp;address:</translation>
    </message>
    <message id="TitleServerPort">
        <source>&amp;Port:</source>
        <translation>&amp;Port:</translation>
    </message>
    <message id="TitleProxyGroup">
        <source>Proxy Server</source>
        <translation>Proxy Server</translation>
    </message>
    <message id="TitleProxyUseProxy">
        <source>Use Pro&amp;xy</source>
        <translation>Use Pro&amp;xy</translation>
    </message>
    <message id="TitleProxyIPAddress">
        <source>Proxy a&amp;ddress:</source>
        <translation>Proxy a&amp;ddress:</translation>
    </message>
    <message id="TitleProxyPort">
        <source>P&amp;ort:</source>
        <translation>P&amp;ort:</translation>
    </message>
    <message id="TitleProxyUser">
        <source>User na&amp;me:</source>
        <translation>User na&amp;me:</translation>
    </message>
    <message id="TitleProxyPasswd">
        <source>Pass&amp;word:</source>
        <translation>Pass&amp;word:</translation>
    </message>
    <message id="TitleUID">
        <source>Print &amp;user ID:</source>
        <translation>Print &amp;user ID:</translation>
    </message>
    <message id="TitleHelp">
        <source>Where do I find my print user ID?</source>
        <translation>Where do I find my print user ID?</translation>
    </message>
    <message id="TitleCheckButton">
        <source>Test Co&amp;nnection</source>
        <translation>Test Co&amp;nnection</translation>
    </message>
    <message id="TitleCancleButton">
        <source>&amp;Cancel</source>
        <translation>&amp;Cancel</translation>
    </message>
    <message id="TitleInstallButton">
        <source>&amp;Install Printer</source>
        <translation>&amp;Install Printer</translation>
    </message>
    <message id="TitleSaveButton">
        <source>&amp;Save Settings</source>
        <translation>&amp;Save Settings</translation>
    </message>
    <!-- Menus of the app window -->
    <message id="MenuFile">
        <source>&amp;File</source>
        <translation>&amp;File</translation>
    </message>
    <message id="MenuPreferences">
        <source>&amp;Preferences…</source>
        <translation>&amp;Preferences…</translation>
    </message>
    <message id="MenuInstallDriver">
        <source>&amp;Install Printer Driver…</source>
        <translation>&amp;Install Printer Driver…</translation>
    </message>
    <message id="MenuQuit">
        <source>&amp;Quit</source>
        <translation>&amp;Quit</translation>
    </message>
    <message id="MenuHelp">
        <source>&amp;Help</source>
        <translation>&amp;Help</translation>
    </message>
    <message id="MenuHelpHowToGetUID">
        <source>&amp;Where Do I Find My Print User ID?</source>
        <translation>&amp;Where Do I Find My Print User ID?</translation>
    </message>
    <!-- Alerts of the setup view -->
    <message id="AlertButtonOK">
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message id="WarnningTitleServerPort">
        <source>The server port is blank.</source>
        <translation>The server port is blank.</translation>
    </message>
    <message id="WarnningInforServerPort">
        <source>Enter the port of the cloud print server, for example 80 for HTTP or 443 for HTTPS.</source>
        <translation>Enter the port of the cloud print server, for example 80 for HTTP or 443 for HTTPS.</translation>
    </message>
    <message id="WarnningTitleProxyPort">
        <source>The proxy port is blank.</source>
        <translation>The proxy port is blank.</translation>
    </message>
    <message id="WarnningInforProxyPort">
        <source>Enter the port of the proxy server, or turn off “Use Proxy”.</source>
        <translation>Enter the port of the proxy server, or turn off “Use Proxy”.</translation>
    </message>
    <message id="WarnningTitleUIDPort">
        <source>The print user ID is blank.</source>
        <translation>The print user ID is blank.</translation>
    </message>
    <message id="WarnningInforUIDPort">
        <source>Enter your print user ID. The help button next to the field shows where to find it.</source>
        <translation>Enter your print user ID. The help button next to the field shows where to find it.</translation>
    </message>
    <message id="ErrorTitle">
        <source>Cannot Continue</source>
        <translation>Cannot Continue</translation>
    </message>
    <message id="ErrorPleaseInputCorrectServerIP">
        <source>Enter the server address as four numbers from 0 to 255 separated by dots, for example 192.168.1.10.</source>
        <translation>Enter the server address as four numbers from 0 to 255 separated by dots, for example 192.168.1.10.</translation>
    </message>
    <message id="ErrorPleaseCheckSettings">
        <source>Signing in to the print service failed. Check the server address, the port, the proxy settings and your print user ID.</source>
        <translation>Signing in to the print service failed. Check the server address, the port, the proxy settings and your print user ID.</translation>
    </message>
    <message id="ErrorTitleConnectSuccess">
        <source>Connection Succeeded</source>
        <translation>Connection Succeeded</translation>
    </message>
    <message id="ErrorInforConnectSuccess">
        <source>The print service accepted your print user ID.</source>
        <translation>The print service accepted your print user ID.</translation>
    </message>
    <message id="SaveAlertTitle">
        <source>Do you want to save the changes you made?</source>
        <translation>Do you want to save the changes you made?</translation>
    </message>
    <message id="SaveAlertMsg">
        <source>Your changes will be lost if you don’t save them.</source>
        <translation>Your changes will be lost if you don’t save them.</translation>
    </message>
    <message id="SaveAlertButtonSave">
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message id="SaveAlertButtonUnSave">
        <source>Don’t Save</source>
        <translation>Don’t Save</translation>
    </message>
    <!-- Install view -->
    <message id="InforInstallingDriver">
        <source>Installing the printer driver…</source>
        <translation>Installing the printer driver…</translation>
    </message>
    <message id="InforInstallSuccess">
        <source>The printer driver has been installed. Click Finish to close.</source>
        <translation>The printer driver has been installed. Click Finish to close.</translation>
    </message>
    <message id="InforInstallFail">
        <source>The printer driver could not be installed. Click Finish and open the app again to retry.</source>
        <translation>The printer driver could not be installed. Click Finish and open the app again to retry.</translation>
    </message>
    <message id="TitlButtonFinish">
        <source>&amp;Finish</source>
        <translation>&amp;Finish</translation>
    </message>
    <!-- Help window: the picture keys name image resources in the help folder -->
    <message id="TitleHelpWindow">
        <source>How to Find Your Print User ID</source>
        <translation>How to Find Your Print User ID</translation>
    </message>
    <message id="FileNameHelpPage1">
        <source>HelpPage1_en</source>
        <translation>HelpPage1_en</translation>
    </message>
    <message id="FileNameHelpPage2">
        <source>HelpPage2_en</source>
        <translation>HelpPage2_en</translation>
    </message>
    <message id="FileNameHelpPage3">
        <source>HelpPage3_en</source>
        <translation>HelpPage3_en</translation>
    </message>
    <message id="TitleHelpPage1">
        <source>1. Open the cloud print portal in your web browser and sign in with your company account.</source>
        <translation>1. Open the cloud print portal in your web browser and sign in with your company account.</translation>
    </message>
    <message id="TitleHelpPage2">
        <source>2. Click your name in the top right corner and choose “My Account”.</source>
        <translation>2. Click your name in the top right corner and choose “My Account”.</translation>
    </message>
    <message id="TitleHelpPage3">
        <source>3. Your print user ID is the number under “Print user ID”. Type it into the setup window.</source>
        <translation>3. Your print user ID is the number under “Print user ID”. Type it into the setup window.</translation>
    </message>
    <message id="TitleHelpLastPage">
        <source>&amp;Back</source>
        <translation>&amp;Back</translation>
    </message>
    <message id="TitleHelpNextPage">
        <source>&amp;Next</source>
        <translation>&amp;Next</translation>
    </message>
    <message id="TitleHelpClose">
        <source>&amp;Close</source>
        <translation>&amp;Close</translation>
    </message>
    <message id="WarnningTitleStagingWrite">
        <source>Settings Not Saved</source>
        <translation>Settings Not Saved</translation>
    </message>
    <message id="WarnningInforStagingWrite">
        <source>The settings could not be written to the temporary folder, so nothing was saved. Another user's settings file may be in the way (com.tamsk.Orbenst.plist in /tmp); ask your administrator to remove it, then try again.</source>
        <translation>The settings could not be written to the temporary folder, so nothing was saved. Another user's settings file may be in the way (com.tamsk.Orbenst.plist in /tmp); ask your administrator to remove it, then try again.</translation>
    </message>
    <!-- Command line and connection diagnosis -->
    <message id="CliConfigured">
        <source>The settings are in place.</source>
        <translation>The settings are in place.</translation>
    </message>
    <message id="CliInstalled">
        <source>The driver is installed, the printer queue is created and the settings are in place.</source>
        <translation>The driver is installed, the printer queue is created and the settings are in place.</translation>
    </message>
    <message id="CliNoteSecondStage">
        <source>The distributed print server did not confirm the user; the settings are saved all the same.</source>
        <translation>The distributed print server did not confirm the user; the settings are saved all the same.</translation>
    </message>
    <message id="CliErrorUnknownOption">
        <source>Unknown option %1; see velquin --help.</source>
        <translation>Unknown option %1; see velquin --help.</translation>
    </message>
    <message id="CliErrorMissingValue">
        <source>The option %1 needs a value.</source>
        <translation>The option %1 needs a value.</translation>
    </message>
    <message id="CliErrorUnknownKeyInFile">
        <source>%1 holds a key that is not a setting of the setup window.</source>
        <translation>%1 holds a key that is not a setting of the setup window.</translation>
    </message>
    <message id="CliErrorUnknownKey">
        <source>%1 is not a setting of the setup window.</source>
        <translation>%1 is not a setting of the setup window.</translation>
    </message>
    <message id="CliErrorFieldChanged">
        <source>The value given with %1 is not allowed in its field (the setup window would change it); nothing was saved.</source>
        <translation>The value given with %1 is not allowed in its field (the setup window would change it); nothing was saved.</translation>
    </message>
    <message id="CliErrorFlagValue">
        <source>%1 must be &quot;1&quot; or &quot;0&quot;.</source>
        <translation>%1 must be &quot;1&quot; or &quot;0&quot;.</translation>
    </message>
    <message id="CliErrorProxyForm">
        <source>The proxy %1 is not of the form A.B.C.D:PORT.</source>
        <translation>The proxy %1 is not of the form A.B.C.D:PORT.</translation>
    </message>
    <message id="CliErrorSettingsFile">
        <source>The settings file %1 cannot be read as a property list or a JSON object.</source>
        <translation>The settings file %1 cannot be read as a property list or a JSON object.</translation>
    </message>
    <message id="CliErrorSettingsValue">
        <source>In the settings file, %1 is not a text, a whole number or a boolean.</source>
        <translation>In the settings file, %1 is not a text, a whole number or a boolean.</translation>
    </message>
    <message id="CliErrorPasswordArgument">
        <source>The proxy password is never taken from the command line: use --proxy-password-stdin or --proxy-password-file FILE.</source>
        <translation>The proxy password is never taken from the command line: use --proxy-password-stdin or --proxy-password-file FILE.</translation>
    </message>
    <message id="CliErrorPasswordFile">
        <source>The proxy password file %1 cannot be read.</source>
        <translation>The proxy password file %1 cannot be read.</translation>
    </message>
    <message id="CliErrorTwoPasswords">
        <source>Give the proxy password on standard input or in a file, not both.</source>
        <translation>Give the proxy password on standard input or in a file, not both.</translation>
    </message>
    <message id="CliErrorBlankServerPort">
        <source>The server port is blank.</source>
        <translation>The server port is blank.</translation>
    </message>
    <message id="CliErrorBlankProxyPort">
        <source>The proxy port is blank while the proxy is on.</source>
        <translation>The proxy port is blank while the proxy is on.</translation>
    </message>
    <message id="CliErrorBlankPrintUserID">
        <source>The print user ID is blank.</source>
        <translation>The print user ID is blank.</translation>
    </message>
    <message id="CliErrorServerAddress">
        <source>The server address &quot;%1&quot; is not a dotted IPv4 address.</source>
        <translation>The server address &quot;%1&quot; is not a dotted IPv4 address.</translation>
    </message>
    <message id="CliErrorNoNetworkAddress">
        <source>This computer has no network address of its own; connect it to a network first.</source>
        <translation>This computer has no network address of its own; connect it to a network first.</translation>
    </message>
    <message id="CliErrorUnreachable">
        <source>The cloud print server cannot be reached: %1.</source>
        <translation>The cloud print server cannot be reached: %1.</translation>
    </message>
    <message id="CliErrorSignInRefused">
        <source>The print service refused the sign-in: check the print user ID.</source>
        <translation>The print service refused the sign-in: check the print user ID.</translation>
    </message>
    <message id="CliErrorAdminRefused">
        <source>Administrator rights were not given; nothing was placed.</source>
        <translation>Administrator rights were not given; nothing was placed.</translation>
    </message>
    <message id="CliErrorStaging">
        <source>The settings could not be written to %1.</source>
        <translation>The settings could not be written to %1.</translation>
    </message>
    <message id="CliErrorCopyFailed">
        <source>Placing the settings failed; see the system log.</source>
        <translation>Placing the settings failed; see the system log.</translation>
    </message>
    <message id="CliErrorInstallFailed">
        <source>Installing the driver or creating the printer queue failed; see the system log.</source>
        <translation>Installing the driver or creating the printer queue failed; see the system log.</translation>
    </message>
    <!-- Machine-wide settings: locked fields, and the command line writing them -->
    <message id="TooltipLockedSetting">
        <source>Set by your administrator in %1; it cannot be changed here.</source>
        <translation>Set by your administrator in %1; it cannot be changed here.</translation>
    </message>
    <message id="CliErrorLockedSetting">
        <source>%1 is locked by the administrator and cannot be changed; nothing was saved.</source>
        <translation>%1 is locked by the administrator and cannot be changed; nothing was saved.</translation>
    </message>
    <message id="CliErrorLockWithoutSystem">
        <source>--lock works only together with --system.</source>
        <translation>--lock works only together with --system.</translation>
    </message>
    <message id="CliErrorSystemOption">
        <source>%1 cannot go into the machine-wide settings: every user of this computer can read them.</source>
        <translation>%1 cannot go into the machine-wide settings: every user of this computer can read them.</translation>
    </message>
    <message id="CliErrorSystemNotRoot">
        <source>--system writes the machine-wide settings and must run as root (for example with sudo); nothing was written.</source>
        <translation>--system writes the machine-wide settings and must run as root (for example with sudo); nothing was written.</translation>
    </message>
    <message id="CliErrorSystemNothing">
        <source>--system needs at least one setting (an option or --from FILE); nothing was written.</source>
        <translation>--system needs at least one setting (an option or --from FILE); nothing was written.</translation>
    </message>
    <message id="CliErrorSystemUnsupported">
        <source>Machine-wide settings files are not supported on this system; nothing was written.</source>
        <translation>Machine-wide settings files are not supported on this system; nothing was written.</translation>
    </message>
    <message id="CliErrorSystemWrite">
        <source>The machine-wide settings could not be written: %1.</source>
        <translation>The machine-wide settings could not be written: %1.</translation>
    </message>
    <message id="CliSystemWritten">
        <source>The site defaults are in %1.</source>
        <translation>The site defaults are in %1.</translation>
    </message>
    <message id="CliSystemLocked">
        <source>The locked settings are in %1.</source>
        <translation>The locked settings are in %1.</translation>
    </message>
    <message id="MenuDiagnose">
        <source>&amp;Diagnose Connection…</source>
        <translation>&amp;Diagnose Connection…</translation>
    </message>
    <message id="DiagnoseTitle">
        <source>Connection Diagnosis</source>
        <translation>Connection Diagnosis</translation>
    </message>
    <message id="DiagnoseSummaryPass">
        <source>No check failed.</source>
        <translation>No check failed.</translation>
    </message>
    <message id="DiagnoseSummaryFail">
        <source>Some checks failed: see their hints.</source>
        <translation>Some checks failed: see their hints.</translation>
    </message>
    <message id="DiagnoseCopy">
        <source>&amp;Copy</source>
        <translation>&amp;Copy</translation>
    </message>
    <message id="DiagnoseSave">
        <source>&amp;Save…</source>
        <translation>&amp;Save…</translation>
    </message>
    <message id="DiagnoseClose">
        <source>C&amp;lose</source>
        <translation>C&amp;lose</translation>
    </message>
    <message id="DiagnoseSaveTitle">
        <source>Save the Diagnosis</source>
        <translation>Save the Diagnosis</translation>
    </message>
    <message id="DiagnoseSaveFailed">
        <source>The report could not be saved.</source>
        <translation>The report could not be saved.</translation>
    </message>
    <message id="QRCodeRootRefusedMessage">
        <source>The QR sign-in page cannot be shown</source>
        <translation>The QR sign-in page cannot be shown</translation>
    </message>
    <message id="QRCodeRootRefusedInformative">
        <source>Velquin is running as root. The web view that shows the sign-in page protects your computer with a sandbox, which does not run as root. Start Velquin as your own user to sign in with the QR code. What you typed stays in the form.</source>
        <translation>Velquin is running as root. The web view that shows the sign-in page protects your computer with a sandbox, which does not run as root. Start Velquin as your own user to sign in with the QR code. What you typed stays in the form.</translation>
    </message>
    <message id="InforReasonCancelled">
        <source>The administrator prompt was dismissed; nothing was installed.</source>
        <translation>The administrator prompt was dismissed; nothing was installed.</translation>
    </message>
    <message id="InforReasonRefused">
        <source>Administrator rights were not given; nothing was installed.</source>
        <translation>Administrator rights were not given; nothing was installed.</translation>
    </message>
    <message id="InforReasonNoAgent">
        <source>No program could ask for the administrator password (no authentication agent runs in this session); nothing was installed. Log in to a desktop session, or run velquin --configure --install in a terminal.</source>
        <translation>No program could ask for the administrator password (no authentication agent runs in this session); nothing was installed. Log in to a desktop session, or run velquin --configure --install in a terminal.</translation>
    </message>
    <message id="CliErrorNoAgent">
        <source>No program could ask for the administrator password (no authentication agent and no terminal); nothing was placed.</source>
        <translation>No program could ask for the administrator password (no authentication agent and no terminal); nothing was placed.</translation>
    </message>
    <!-- Names that assistive technology reads where a control's visible text does not tell it apart -->
    <message id="AccessibleHelpButton">
        <source>Help: where to find the print user ID</source>
        <translation>Help: where to find the print user ID</translation>
    </message>
    <message id="AccessibleServerPort">
        <source>Server port</source>
        <translation>Server port</translation>
    </message>
    <message id="AccessibleProxyPort">
        <source>Proxy port</source>
        <translation>Proxy port</translation>
    </message>
    <message id="AccessibleProxyAddressPart">
        <source>Proxy address, part %1 of 4</source>
        <translation>Proxy address, part %1 of 4</translation>
    </message>
    <message id="HelpAccessiblePicture">
        <source>Help picture, page %1 of 3</source>
        <translation>Help picture, page %1 of 3</translation>
    </message>
    <message id="InstallAccessibleIcon">
        <source>Printer driver</source>
        <translation>Printer driver</translation>
    </message>
    <message id="InstallAccessibleProgress">
        <source>Installation progress</source>
        <translation>Installation progress</translation>
    </message>
    <message id="DiagnoseAccessibleList">
        <source>Connection checks</source>
        <translation>Connection checks</translation>
    </message>
    <message id="DiagnoseColumnOutcome">
        <source>Outcome</source>
        <translation>Outcome</translation>
    </message>
    <message id="DiagnoseColumnCheck">
        <source>Check</source>
        <translation>Check</translation>
    </message>
    <message id="DiagnoseColumnTime">
        <source>Time</source>
        <translation>Time</translation>
    </message>
    <message id="DiagnoseColumnDetail">
        <source>Details</source>
        <translation>Details</translation>
    </message>
    <!-- Preferences window: the Chinese texts are the ones it has always shown -->
    <message id="PrefsTitle">
        <source>Preferences</source>
        <translation>Preferences</translation>
    </message>
    <message id="PrefsServerGroup">
        <source>Cloud Print Server</source>
        <translation>Cloud Print Server</translation>
    </message>
    <message id="PrefsCorpName">
        <source>&amp;Corporate name:</source>
        <translation>&amp;Corporate name:</translation>
    </message>
    <message id="PrefsIPAddress">
        <source>&amp;IP address:</source>
        <translation>&amp;IP address:</translation>
    </message>
    <message id="PrefsPort">
        <source>&amp;Port:</source>
        <translation>&amp;Port:</translation>
    </message>
    <message id="PrefsUseHttps">
        <source>Use &amp;HTTPS</source>
        <translation>Use &amp;HTTPS</translation>
    </message>
    <message id="PrefsTestConnection">
        <source>&amp;Test Connection</source>
        <translation>&amp;Test Connection</translation>
    </message>
    <message id="PrefsProxyGroup">
        <source>Proxy</source>
        <translation>Proxy</translation>
    </message>
    <message id="PrefsUseProxy">
        <source>Use Pro&amp;xy</source>
        <translation>Use Pro&amp;xy</translation>
    </message>
    <message id="PrefsUserName">
        <source>&amp;User name:</source>
        <translation>&amp;User name:</translation>
    </message>
    <message id="PrefsPassword">
        <source>Pass&amp;word:</source>
        <translation>Pass&amp;word:</translation>
    </message>
    <message id="PrefsLocalGroup">
        <source>Local Print Server</source>
        <translation>Local Print Server</translation>
    </message>
    <message id="PrefsUseLocalServer">
        <source>Use Local Ser&amp;ver</source>
        <translation>Use Local Ser&amp;ver</translation>
    </message>
    <message id="PrefsDingTalkGroup">
        <source>DingTalk User</source>
        <translation>DingTalk User</translation>
    </message>
    <message id="PrefsDingUID">
        <source>Us&amp;er ID:</source>
        <translation>Us&amp;er ID:</translation>
    </message>
    <message id="PrefsScanQRCode">
        <source>Scan &amp;QR Code for User Details</source>
        <translation>Scan &amp;QR Code for User Details</translation>
    </message>
    <message id="PrefsCancel">
        <source>Cance&amp;l</source>
        <translation>Cance&amp;l</translation>
    </message>
    <message id="PrefsOK">
        <source>O&amp;K</source>
        <translation>O&amp;K</translation>
    </message>
    <message id="PrefsAlertServerPortTitle">
        <source>Cloud server port error</source>
        <translation>Cloud server port error</translation>
    </message>
    <message id="PrefsAlertServerPortBlank">
        <source>The cloud server port cannot be blank.</source>
        <translation>The cloud server port cannot be blank.</translation>
    </message>
    <message id="PrefsAlertProxyPortTitle">
        <source>Proxy port error</source>
        <translation>Proxy port error</translation>
    </message>
    <message id="PrefsAlertProxyPortBlank">
        <source>The proxy port cannot be blank when "Use Proxy" is selected.</source>
        <translation>The proxy port cannot be blank when "Use Proxy" is selected.</translation>
    </message>
    <message id="PrefsAlertLocalPortTitle">
        <source>Local server port error</source>
        <translation>Local server port error</translation>
    </message>
    <message id="PrefsAlertLocalPortBlank">
        <source>The local server port cannot be blank when "Use Local Server" is selected.</source>
        <translation>The local server port cannot be blank when "Use Local Server" is selected.</translation>
    </message>
    <message id="PrefsAlertLocalPortNot443">
        <source>The local server port must be "443" when "Use HTTPS" is selected.</source>
        <translation>The local server port must be "443" when "Use HTTPS" is selected.</translation>
    </message>
    <message id="PrefsAlertConnected">
        <source>Connected</source>
        <translation>Connected</translation>
    </message>
    <message id="PrefsAlertServerConnected">
        <source>The cloud server answered.</source>
        <translation>The cloud server answered.</translation>
    </message>
    <message id="PrefsAlertNotConnected">
        <source>Connection failed</source>
        <translation>Connection failed</translation>
    </message>
    <message id="PrefsAlertServerNotConnected">
        <source>The cloud server could not be reached.
Check the "IP address", "Port" and "Corporate name" settings.</source>
        <translation>The cloud server could not be reached.
Check the "IP address", "Port" and "Corporate name" settings.</translation>
    </message>
    <message id="PrefsAlertLocalConnected">
        <source>The local server answered.</source>
        <translation>The local server answered.</translation>
    </message>
    <message id="PrefsAlertLocalNotConnected">
        <source>The local server could not be reached.
Check the "IP address", "Port" and "Use HTTPS" settings.</source>
        <translation>The local server could not be reached.
Check the "IP address", "Port" and "Use HTTPS" settings.</translation>
    </message>
    <message id="PrefsAlertQRCodeUnavailableTitle">
        <source>The QR sign-in window cannot open</source>
        <translation>The QR sign-in window cannot open</translation>
    </message>
    <message id="PrefsAlertQRCodeUnavailable">
        <source>The QR sign-in component could not be loaded. Please reinstall the app.</source>
        <translation>The QR sign-in component could not be loaded. Please reinstall the app.</translation>
    </message>
    <message id="PrefsAccessibleServerAddressPart">
        <source>Cloud server address, part %1 of 4</source>
        <translation>Cloud server address, part %1 of 4</translation>
    </message>
    <message id="PrefsAccessibleProxyAddressPart">
        <source>Proxy address, part %1 of 4</source>
        <translation>Proxy address, part %1 of 4</translation>
    </message>
    <message id="PrefsAccessibleLocalAddressPart">
        <source>Local server address, part %1 of 4</source>
        <translation>Local server address, part %1 of 4</translation>
    </message>
    <message id="PrefsAccessibleServerPort">
        <source>Cloud server port</source>
        <translation>Cloud server port</translation>
    </message>
    <message id="PrefsAccessibleProxyPort">
        <source>Proxy port</source>
        <translation>Proxy port</translation>
    </message>
    <message id="PrefsAccessibleLocalPort">
        <source>Local server port</source>
        <translation>Local server port</translation>
    </message>
    <message id="PrefsAccessibleServerHttps">
        <source>Cloud server uses HTTPS</source>
        <translation>Cloud server uses HTTPS</translation>
    </message>
    <message id="PrefsAccessibleLocalHttps">
        <source>Local server uses HTTPS</source>
        <translation>Local server uses HTTPS</translation>
    </message>
    <message id="PrefsAccessibleTestServer">
        <source>Test the cloud server connection</source>
        <translation>Test the cloud server connection</translation>
    </message>
    <message id="PrefsAccessibleTestLocal">
        <source>Test the local server connection</source>
        <translation>Test the local server connection</translation>
    </message>
    <!-- QR sign-in window: the Chinese texts are the ones it has always shown -->
    <message id="QRTitle">
        <source>DingTalk QR Sign-in</source>
        <translation>DingTalk QR Sign-in</translation>
    </message>
    <message id="QRTitleOk">
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message id="QRTitleScanAgain">
        <source>&amp;Scan Again</source>
        <translation>&amp;Scan Again</translation>
    </message>
    <message id="QRInstruction">
        <source>Scan the QR code below:</source>
        <translation>Scan the QR code below:</translation>
    </message>
    <message id="QRTitleScanQRCodeAgain">
        <source>Scan A&amp;gain for User Details</source>
        <translation>Scan A&amp;gain for User Details</translation>
    </message>
    <message id="QRSignedIn">
        <source>Signed in: %1;
Email address: %2</source>
        <translation>Signed in: %1;
Email address: %2</translation>
    </message>
    <message id="QRSignInIncomplete">
        <source>Sign-in failed.</source>
        <translation>Sign-in failed.</translation>
    </message>
    <message id="QRSignInFailed">
        <source>User: %1; sign-in failed.</source>
        <translation>User: %1; sign-in failed.</translation>
    </message>
    <message id="QRUnknownUser">
        <source>unknown</source>
        <translation>unknown</translation>
    </message>
    <message id="QRUserIDTitle">
        <source>&amp;User ID:</source>
        <translation>&amp;User ID:</translation>
    </message>
    <message id="QRAccessibleWebView">
        <source>DingTalk QR sign-in page</source>
        <translation>DingTalk QR sign-in page</translation>
    </message>
    <!-- Command line without a graphical session -->
    <message id="CliErrorNoDisplay">
        <source>velquin needs a graphical session; see --help for --configure and --diagnose</source>
        <translation>velquin needs a graphical session; see --help for --configure and --diagnose</translation>
    </message>
    <!-- What failed on the way to the print service: one line per cause -->
    <message id="CauseNoNetworkAddress">
        <source>This computer has no network address of its own.</source>
        <translation>This computer has no network address of its own.</translation>
    </message>
    <message id="CauseServerUnreachable">
        <source>The cloud print server cannot be reached.</source>
        <translation>The cloud print server cannot be reached.</translation>
    </message>
    <message id="CauseServerTimedOut">
        <source>The server took the connection but did not answer in time.</source>
        <translation>The server took the connection but did not answer in time.</translation>
    </message>
    <message id="CauseTlsUntrusted">
        <source>The server&apos;s certificate is not signed by a trusted authority.</source>
        <translation>The server&apos;s certificate is not signed by a trusted authority.</translation>
    </message>
    <message id="CauseTlsWrongHost">
        <source>The server&apos;s certificate is made out to another host.</source>
        <translation>The server&apos;s certificate is made out to another host.</translation>
    </message>
    <message id="CauseTlsExpired">
        <source>The server&apos;s certificate has expired or is not valid yet.</source>
        <translation>The server&apos;s certificate has expired or is not valid yet.</translation>
    </message>
    <message id="CauseTlsHandshakeTimedOut">
        <source>The server took the connection but did not complete the secure handshake in time.</source>
        <translation>The server took the connection but did not complete the secure handshake in time.</translation>
    </message>
    <message id="CauseTlsFailed">
        <source>The secure connection to the server failed.</source>
        <translation>The secure connection to the server failed.</translation>
    </message>
    <message id="CauseProxyUnreachable">
        <source>The proxy cannot be reached.</source>
        <translation>The proxy cannot be reached.</translation>
    </message>
    <message id="CauseProxyCredentials">
        <source>The proxy asks for credentials or refused the ones given.</source>
        <translation>The proxy asks for credentials or refused the ones given.</translation>
    </message>
    <message id="CauseProxyRefused">
        <source>The proxy refused the connection to the server.</source>
        <translation>The proxy refused the connection to the server.</translation>
    </message>
    <message id="CauseServerError">
        <source>The server answered with an error of its own.</source>
        <translation>The server answered with an error of its own.</translation>
    </message>
    <message id="CauseAnswerTooLarge">
        <source>The server&apos;s answer is too large.</source>
        <translation>The server&apos;s answer is too large.</translation>
    </message>
    <message id="CauseNotPrintService">
        <source>The server that answered is not the print service.</source>
        <translation>The server that answered is not the print service.</translation>
    </message>
    <message id="CauseRefusedByService">
        <source>The print service refused the sign-in.</source>
        <translation>The print service refused the sign-in.</translation>
    </message>
    <message id="CauseSeeDiagnosis">
        <source>For details, choose Help › Diagnose Connection…</source>
        <translation>For details, choose Help › Diagnose Connection…</translation>
    </message>
    <!-- Saving off the window thread, failed placements, unreadable settings, the QR sign-in's end -->
    <message id="BusySigningIn">
        <source>Signing in to the print service…</source>
        <translation>Signing in to the print service…</translation>
    </message>
    <message id="BusyPlacing">
        <source>Placing the settings…</source>
        <translation>Placing the settings…</translation>
    </message>
    <message id="WarnningTitleCopyFailed">
        <source>Settings Not Saved</source>
        <translation>Settings Not Saved</translation>
    </message>
    <message id="WarnningInforCopyFailed">
        <source>The settings could not be put in place: %1
Nothing was changed; what you typed is still in the window.</source>
        <translation>The settings could not be put in place: %1
Nothing was changed; what you typed is still in the window.</translation>
    </message>
    <message id="CopyReasonNoAgent">
        <source>No program could ask for the administrator password (no authentication agent runs in this session).</source>
        <translation>No program could ask for the administrator password (no authentication agent runs in this session).</translation>
    </message>
    <message id="CopyReasonNotStarted">
        <source>The administrator prompt could not be started.</source>
        <translation>The administrator prompt could not be started.</translation>
    </message>
    <message id="CopyReasonScriptFailed">
        <source>The copy script failed.</source>
        <translation>The copy script failed.</translation>
    </message>
    <message id="WarnningTitleUnreadableFile">
        <source>Settings File Unreadable</source>
        <translation>Settings File Unreadable</translation>
    </message>
    <message id="WarnningInforUnreadableFile">
        <source>The settings file %1 could not be read (%2). The window shows the defaults. The file is kept: when you save, it is moved aside as %3 followed by the date.</source>
        <translation>The settings file %1 could not be read (%2). The window shows the defaults. The file is kept: when you save, it is moved aside as %3 followed by the date.</translation>
    </message>
    <message id="PrefsBusyTesting">
        <source>Testing the connection…</source>
        <translation>Testing the connection…</translation>
    </message>
    <message id="PrefsBusyCancel">
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message id="PrefsBusyPlacing">
        <source>Placing the settings…</source>
        <translation>Placing the settings…</translation>
    </message>
    <message id="PrefsAlertQRCodeFailedTitle">
        <source>QR Sign-in Failed</source>
        <translation>QR Sign-in Failed</translation>
    </message>
    <message id="PrefsAlertQRCodeFailed">
        <source>The sign-in window ended without a result. Nothing was changed; scan the QR code again.</source>
        <translation>The sign-in window ended without a result. Nothing was changed; scan the QR code again.</translation>
    </message>
    <!-- Window look and keyboard: captions of the preferences window that stand before more than one field -->
    <message id="PrefsProxyIPAddress">
        <source>IP &amp;address:</source>
        <translation>IP &amp;address:</translation>
    </message>
    <message id="PrefsProxyPort">
        <source>P&amp;ort:</source>
        <translation>P&amp;ort:</translation>
    </message>
    <message id="PrefsUseHttpsForLocal">
        <source>Use HTTP&amp;S</source>
        <translation>Use HTTP&amp;S</translation>
    </message>
    <message id="PrefsLocalIPAddress">
        <source>IP a&amp;ddress:</source>
        <translation>IP a&amp;ddress:</translation>
    </message>
    <message id="PrefsLocalPort">
        <source>Po&amp;rt:</source>
        <translation>Po&amp;rt:</translation>
    </message>
    <message id="PrefsTestLocalConnection">
        <source>Test Co&amp;nnection</source>
        <translation>Test Co&amp;nnection</translation>
    </message>
    <!-- Window look and keyboard: what Save and Install do, the About window -->
    <message id="TooltipSaveButton">
        <source>Keeps these settings and quits. No printer is set up.</source>
        <translation>Keeps these settings and quits. No printer is set up.</translation>
    </message>
    <message id="TooltipInstallButton">
        <source>Keeps these settings, installs the printer driver and sets up the print queue.</source>
        <translation>Keeps these settings, installs the printer driver and sets up the print queue.</translation>
    </message>
    <message id="MenuAbout">
        <source>&amp;About Velquin</source>
        <translation>&amp;About Velquin</translation>
    </message>
    <message id="AboutTitle">
        <source>About Velquin</source>
        <translation>About Velquin</translation>
    </message>
    <message id="AboutVersion">
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message id="AboutWhat">
        <source>Sets up this computer for the corporate cloud print service: the print server, the proxy, your print user ID, the printer driver and the print queue.</source>
        <translation>Sets up this computer for the corporate cloud print service: the print server, the proxy, your print user ID, the printer driver and the print queue.</translation>
    </message>
    <message id="AboutSettings">
        <source>Your settings:
%1
Settings for the whole computer:
%2</source>
        <translation>Your settings:
%1
Settings for the whole computer:
%2</translation>
    </message>
    <message id="AboutClose">
        <source>&amp;Close</source>
        <translation>&amp;Close</translation>
    </message>
    <!-- Window look and keyboard: the table's own language, for what is chosen by language beyond
         texts (the QR window's local pages) -->
    <message id="StringTableLanguage">
        <source>en</source>
        <translation>en</translation>
    </message>
    <message id="InforInstallSuccessQueue">
        <source>The printer queue “%1” is set up with its driver. Click Finish to close.</source>
        <translation>The printer queue “%1” is set up with its driver. Click Finish to close.</translation>
    </message>
    <message id="InstallProgressSettings">
        <source>Step 1 of 3: placing the settings…</source>
        <translation>Step 1 of 3: placing the settings…</translation>
    </message>
    <message id="InstallProgressDriver">
        <source>Step 2 of 3: installing the printer driver…</source>
        <translation>Step 2 of 3: installing the printer driver…</translation>
    </message>
    <message id="InstallProgressQueue">
        <source>Step 3 of 3: setting up the printer queue “%1”…</source>
        <translation>Step 3 of 3: setting up the printer queue “%1”…</translation>
    </message>
    <message id="InstallProgressBusy">
        <source>Another installation is using the package manager: waiting up to %1 seconds for it to finish…</source>
        <translation>Another installation is using the package manager: waiting up to %1 seconds for it to finish…</translation>
    </message>
    <message id="InstallProgressInterrupted">
        <source>An earlier installation of packages was interrupted: completing it first (at most %1 seconds)…</source>
        <translation>An earlier installation of packages was interrupted: completing it first (at most %1 seconds)…</translation>
    </message>
    <message id="InstallProgressReinstall">
        <source>The installed printer driver %1 is damaged or incomplete: installing it again…</source>
        <translation>The installed printer driver %1 is damaged or incomplete: installing it again…</translation>
    </message>
    <message id="InstallDoneCreated">
        <source>The printer queue “%1” is set up.</source>
        <translation>The printer queue “%1” is set up.</translation>
    </message>
    <message id="InstallDoneUpdated">
        <source>The printer queue “%1” is updated.</source>
        <translation>The printer queue “%1” is updated.</translation>
    </message>
    <message id="InstallReasonNoScheduler">
        <source>The print scheduler (CUPS) does not answer: install the package cups or start it (systemctl start cups) and try again. Nothing was changed.</source>
        <translation>The print scheduler (CUPS) does not answer: install the package cups or start it (systemctl start cups) and try again. Nothing was changed.</translation>
    </message>
    <message id="InstallReasonNoBackend">
        <source>The settings are in place, but the print service's CUPS backend is missing (%1): install the print service's backend package for CUPS and run the install again. The driver was not installed and no printer queue was set up.</source>
        <translation>The settings are in place, but the print service's CUPS backend is missing (%1): install the print service's backend package for CUPS and run the install again. The driver was not installed and no printer queue was set up.</translation>
    </message>
    <message id="InstallReasonForeignQueue">
        <source>A printer queue “%1” already exists with the device URI %2; it is not this driver's queue and is left unchanged: choose another printer name. Nothing was changed.</source>
        <translation>A printer queue “%1” already exists with the device URI %2; it is not this driver's queue and is left unchanged: choose another printer name. Nothing was changed.</translation>
    </message>
    <message id="InstallReasonAdminQueue">
        <source>A printer queue “%1” already exists with another driver (%2); it is left unchanged: choose another printer name. Nothing was changed.</source>
        <translation>A printer queue “%1” already exists with another driver (%2); it is left unchanged: choose another printer name. Nothing was changed.</translation>
    </message>
    <message id="InstallReasonHeld">
        <source>The administrator holds the printer driver at version %1 (apt-mark hold), so version %2 was not installed: release it (apt-mark unhold strandle) or install the driver yourself, and try again. Nothing was changed.</source>
        <translation>The administrator holds the printer driver at version %1 (apt-mark hold), so version %2 was not installed: release it (apt-mark unhold strandle) or install the driver yourself, and try again. Nothing was changed.</translation>
    </message>
    <message id="InstallReasonDependencies">
        <source>The printer driver needs %1, which cannot be installed here: install it (apt-get update, then apt-get install %1) and try again. Nothing was changed.</source>
        <translation>The printer driver needs %1, which cannot be installed here: install it (apt-get update, then apt-get install %1) and try again. Nothing was changed.</translation>
    </message>
    <message id="InstallReasonBusy">
        <source>Another installation kept the package manager busy for %1 seconds: try again once it has finished. The settings are in place; no printer queue was set up.</source>
        <translation>Another installation kept the package manager busy for %1 seconds: try again once it has finished. The settings are in place; no printer queue was set up.</translation>
    </message>
    <message id="InstallReasonInterrupted">
        <source>An earlier installation of packages was interrupted and could not be completed: repair the package system (dpkg --configure -a, then apt-get -f install) and try again.</source>
        <translation>An earlier installation of packages was interrupted and could not be completed: repair the package system (dpkg --configure -a, then apt-get -f install) and try again.</translation>
    </message>
    <message id="CliWarningPrintUserIDArgument">
        <source>The print user ID given on the command line can be read by other users of this computer while velquin runs; use --print-user-id-stdin or --print-user-id-file FILE.</source>
        <translation>The print user ID given on the command line can be read by other users of this computer while velquin runs; use --print-user-id-stdin or --print-user-id-file FILE.</translation>
    </message>
    <message id="CliErrorPrintUserIDFile">
        <source>The print user ID file %1 cannot be read (it must be a regular file of at most 64 KiB).</source>
        <translation>The print user ID file %1 cannot be read (it must be a regular file of at most 64 KiB).</translation>
    </message>
    <message id="CliErrorTwoPrintUserIDs">
        <source>Give the print user ID once: on standard input, in a file or as --print-user-id.</source>
        <translation>Give the print user ID once: on standard input, in a file or as --print-user-id.</translation>
    </message>
    <message id="CliErrorTwoFromStdin">
        <source>Only one secret can come from standard input: give the other one in a file.</source>
        <translation>Only one secret can come from standard input: give the other one in a file.</translation>
    </message>
    <message id="CliErrorSettingsFileKind">
        <source>The settings file %1 is not a regular file; nothing was saved.</source>
        <translation>The settings file %1 is not a regular file; nothing was saved.</translation>
    </message>
    <message id="CliErrorSettingsFileSize">
        <source>The settings file %1 is larger than 64 KiB; nothing was saved.</source>
        <translation>The settings file %1 is larger than 64 KiB; nothing was saved.</translation>
    </message>
    <message id="CliErrorTextValue">
        <source>The value given with %1 holds a control character or a character that no settings file can hold; nothing was saved.</source>
        <translation>The value given with %1 holds a control character or a character that no settings file can hold; nothing was saved.</translation>
    </message>
    <message id="CliErrorSystemOnlySetting">
        <source>%1 is a setting of the preferences window: velquin --configure sets it only machine-wide, with --system.</source>
        <translation>%1 is a setting of the preferences window: velquin --configure sets it only machine-wide, with --system.</translation>
    </message>
    <message id="CliErrorAddressForm">
        <source>The address %1 is not of the form A.B.C.D:PORT.</source>
        <translation>The address %1 is not of the form A.B.C.D:PORT.</translation>
    </message>
    <!-- The connection diagnosis report: its frame, each check's sentences and hints -->
    <message id="DiagnoseReportTitle">
        <source>velquin %1 diagnosis</source>
        <translation>velquin %1 diagnosis</translation>
    </message>
    <message id="DiagnoseReportHost">
        <source>host:</source>
        <translation>host:</translation>
    </message>
    <message id="DiagnoseReportSystem">
        <source>system:</source>
        <translation>system:</translation>
    </message>
    <message id="DiagnoseReportTime">
        <source>time:</source>
        <translation>time:</translation>
    </message>
    <message id="DiagnoseReportSettings">
        <source>settings (value, where it comes from):</source>
        <translation>settings (value, where it comes from):</translation>
    </message>
    <message id="DiagnoseReportChecks">
        <source>checks:</source>
        <translation>checks:</translation>
    </message>
    <message id="DiagnoseReportHint">
        <source>hint: %1</source>
        <translation>hint: %1</translation>
    </message>
    <message id="DiagnoseSeparator">
        <source>; </source>
        <translation>; </translation>
    </message>
    <message id="DiagnoseOutcomePass">
        <source>PASS</source>
        <translation>PASS</translation>
    </message>
    <message id="DiagnoseOutcomeFail">
        <source>FAIL</source>
        <translation>FAIL</translation>
    </message>
    <message id="DiagnoseOutcomeSkip">
        <source>SKIP</source>
        <translation>SKIP</translation>
    </message>
    <message id="DiagnoseSourceLocked">
        <source>locked by %1</source>
        <translation>locked by %1</translation>
    </message>
    <message id="DiagnoseSourceUser">
        <source>your file</source>
        <translation>your file</translation>
    </message>
    <message id="DiagnoseSourceSite">
        <source>site file %1</source>
        <translation>site file %1</translation>
    </message>
    <message id="DiagnoseSourceDefault">
        <source>the app&apos;s defaults</source>
        <translation>the app&apos;s defaults</translation>
    </message>
    <message id="DiagnoseSecretSet">
        <source>(set, not shown)</source>
        <translation>(set, not shown)</translation>
    </message>
    <message id="DiagnoseSecretEmpty">
        <source>(empty)</source>
        <translation>(empty)</translation>
    </message>
    <message id="DiagnoseSkipPlainHttp">
        <source>the server is used over plain HTTP</source>
        <translation>the server is used over plain HTTP</translation>
    </message>
    <message id="DiagnoseSkipNoProxy">
        <source>no proxy is used</source>
        <translation>no proxy is used</translation>
    </message>
    <message id="DiagnoseSkipNoServerAddress">
        <source>no usable server address</source>
        <translation>no usable server address</translation>
    </message>
    <message id="DiagnoseSkipUnreachable">
        <source>the server cannot be reached</source>
        <translation>the server cannot be reached</translation>
    </message>
    <message id="DiagnoseSkipNoAddressForProxy">
        <source>no usable server address to reach through the proxy</source>
        <translation>no usable server address to reach through the proxy</translation>
    </message>
    <message id="DiagnoseSkipNoNetworkAddress">
        <source>no network address: the app sends no request</source>
        <translation>no network address: the app sends no request</translation>
    </message>
    <message id="DiagnoseSkipNoDistributed">
        <source>the first stage named no distributed print server</source>
        <translation>the first stage named no distributed print server</translation>
    </message>
    <message id="DiagnoseSkipNoScheduler">
        <source>no scheduler</source>
        <translation>no scheduler</translation>
    </message>
    <message id="DiagnoseSkipNoQueue">
        <source>no queue</source>
        <translation>no queue</translation>
    </message>
    <message id="DiagnoseSettingsNoFile">
        <source>no settings file %1</source>
        <translation>no settings file %1</translation>
    </message>
    <message id="DiagnoseSettingsUnreadable">
        <source>%1 cannot be read: %2</source>
        <translation>%1 cannot be read: %2</translation>
    </message>
    <message id="DiagnoseSettingsNotADictionary">
        <source>%1 is not a property list with a dictionary</source>
        <translation>%1 is not a property list with a dictionary</translation>
    </message>
    <message id="DiagnoseSettingsMissing">
        <source>%1: %2 missing</source>
        <translation>%1: %2 missing</translation>
    </message>
    <message id="DiagnoseSettingsNotAFlag">
        <source>%1: %2 not &quot;0&quot; or &quot;1&quot;</source>
        <translation>%1: %2 not &quot;0&quot; or &quot;1&quot;</translation>
    </message>
    <message id="DiagnoseSettingsNotAPort">
        <source>%1: %2 not a port</source>
        <translation>%1: %2 not a port</translation>
    </message>
    <message id="DiagnoseSettingsRead">
        <source>%1, %2 keys</source>
        <translation>%1, %2 keys</translation>
    </message>
    <message id="DiagnoseSettingsSkippedFile">
        <source>skipped %1: %2</source>
        <translation>skipped %1: %2</translation>
    </message>
    <message id="DiagnoseHintSetUpFirst">
        <source>Set up printing first: the setup window&apos;s Save, or velquin --configure.</source>
        <translation>Set up printing first: the setup window&apos;s Save, or velquin --configure.</translation>
    </message>
    <message id="DiagnoseHintSaveAgain">
        <source>Save the settings again: the setup window&apos;s Save, or velquin --configure.</source>
        <translation>Save the settings again: the setup window&apos;s Save, or velquin --configure.</translation>
    </message>
    <message id="DiagnoseHintSkippedFile">
        <source>An administrator&apos;s settings file was skipped: it must be owned by root, writable by root alone, and a property list of the app&apos;s settings with text values (see velquin(1)).</source>
        <translation>An administrator&apos;s settings file was skipped: it must be owned by root, writable by root alone, and a property list of the app&apos;s settings with text values (see velquin(1)).</translation>
    </message>
    <message id="DiagnoseNoAddress">
        <source>this computer has no IPv4 address besides the loopback</source>
        <translation>this computer has no IPv4 address besides the loopback</translation>
    </message>
    <message id="DiagnoseAddressFound">
        <source>this computer&apos;s address: %1</source>
        <translation>this computer&apos;s address: %1</translation>
    </message>
    <message id="DiagnoseServerNotIPv4">
        <source>&quot;%1&quot; is not a dotted IPv4 address</source>
        <translation>&quot;%1&quot; is not a dotted IPv4 address</translation>
    </message>
    <message id="DiagnoseServerBadPort">
        <source>port &quot;%1&quot; is not a port number</source>
        <translation>port &quot;%1&quot; is not a port number</translation>
    </message>
    <message id="DiagnoseServerAddress">
        <source>the cloud print server: %1</source>
        <translation>the cloud print server: %1</translation>
    </message>
    <message id="DiagnoseHintServerIPv4">
        <source>Enter the cloud print server as four numbers 0 to 255 separated by dots.</source>
        <translation>Enter the cloud print server as four numbers 0 to 255 separated by dots.</translation>
    </message>
    <message id="DiagnoseHintServerPort">
        <source>Enter the cloud print server&apos;s port, 1 to 65535.</source>
        <translation>Enter the cloud print server&apos;s port, 1 to 65535.</translation>
    </message>
    <message id="DiagnoseTcpThroughProxy">
        <source>requests go through the proxy (see proxy)</source>
        <translation>requests go through the proxy (see proxy)</translation>
    </message>
    <message id="DiagnoseTcpFailed">
        <source>no connection to %1: %2</source>
        <translation>no connection to %1: %2</translation>
    </message>
    <message id="DiagnoseTcpConnected">
        <source>connected to %1</source>
        <translation>connected to %1</translation>
    </message>
    <message id="DiagnoseLibcurlMissing">
        <source>libcurl could not start</source>
        <translation>libcurl could not start</translation>
    </message>
    <message id="DiagnoseHintReinstall">
        <source>Reinstall the app.</source>
        <translation>Reinstall the app.</translation>
    </message>
    <message id="DiagnoseTlsTrustedByBundle">
        <source>%1; trusted by %2</source>
        <translation>%1; trusted by %2</translation>
    </message>
    <message id="DiagnoseTlsTrustedBySystem">
        <source>%1; trusted by the system&apos;s CA store</source>
        <translation>%1; trusted by the system&apos;s CA store</translation>
    </message>
    <message id="DiagnoseLibcurlSays">
        <source>libcurl: %1</source>
        <translation>libcurl: %1</translation>
    </message>
    <message id="DiagnoseTlsServerShows">
        <source>the server shows %1</source>
        <translation>the server shows %1</translation>
    </message>
    <message id="DiagnoseHintTlsUntrustedBundle">
        <source>The server&apos;s certificate is not trusted by %1: ask for a certificate from a trusted authority, or add the authority to the app&apos;s CA bundle.</source>
        <translation>The server&apos;s certificate is not trusted by %1: ask for a certificate from a trusted authority, or add the authority to the app&apos;s CA bundle.</translation>
    </message>
    <message id="DiagnoseHintTlsUntrustedSystem">
        <source>The server&apos;s certificate is not trusted by the system&apos;s CA store: ask for a certificate from a trusted authority, or add the authority to the app&apos;s CA bundle.</source>
        <translation>The server&apos;s certificate is not trusted by the system&apos;s CA store: ask for a certificate from a trusted authority, or add the authority to the app&apos;s CA bundle.</translation>
    </message>
    <message id="DiagnoseProxyTunnelOpen">
        <source>%1 as user &quot;%2&quot;: tunnel to %3 open</source>
        <translation>%1 as user &quot;%2&quot;: tunnel to %3 open</translation>
    </message>
    <message id="DiagnoseProxyForwards">
        <source>%1 as user &quot;%2&quot;: the proxy forwards requests to %3 (HTTP %4)</source>
        <translation>%1 as user &quot;%2&quot;: the proxy forwards requests to %3 (HTTP %4)</translation>
    </message>
    <message id="DiagnoseProxyError">
        <source>proxy %1: %2</source>
        <translation>proxy %1: %2</translation>
    </message>
    <message id="DiagnoseProxyAnswered">
        <source>%1 as user &quot;%2&quot;: %3</source>
        <translation>%1 as user &quot;%2&quot;: %3</translation>
    </message>
    <message id="DiagnoseProxyCannotReach">
        <source>%1 as user &quot;%2&quot;: the proxy answered %3: it cannot reach %4</source>
        <translation>%1 as user &quot;%2&quot;: the proxy answered %3: it cannot reach %4</translation>
    </message>
    <message id="DiagnoseHintProxyCannotReach">
        <source>The proxy cannot reach the server: check the server address and port, or ask the proxy&apos;s administrator.</source>
        <translation>The proxy cannot reach the server: check the server address and port, or ask the proxy&apos;s administrator.</translation>
    </message>
    <message id="DiagnoseProxyPassedOn">
        <source>%1 as user &quot;%2&quot;: the proxy passed the request on</source>
        <translation>%1 as user &quot;%2&quot;: the proxy passed the request on</translation>
    </message>
    <message id="DiagnoseTransferSaw">
        <source>seen: %1</source>
        <translation>seen: %1</translation>
    </message>
    <message id="DiagnoseNoPrintUID">
        <source>no print user ID is stored</source>
        <translation>no print user ID is stored</translation>
    </message>
    <message id="DiagnoseHintEnterPrintUID">
        <source>Enter the print user ID in the setup window, or velquin --configure --print-user-id.</source>
        <translation>Enter the print user ID in the setup window, or velquin --configure --print-user-id.</translation>
    </message>
    <message id="DiagnoseCloudAnswered">
        <source>The cloud print server answered code %1, msg %2</source>
        <translation>The cloud print server answered code %1, msg %2</translation>
    </message>
    <message id="DiagnoseCloudAccepted">
        <source>the print user ID was accepted; distributed print server %1</source>
        <translation>the print user ID was accepted; distributed print server %1</translation>
    </message>
    <message id="DiagnoseCloudAcceptedNoServer">
        <source>the print user ID was accepted; the answer names no distributed print server</source>
        <translation>the print user ID was accepted; the answer names no distributed print server</translation>
    </message>
    <message id="DiagnoseDistributedNotConfirmed">
        <source>%1 did not confirm the user</source>
        <translation>%1 did not confirm the user</translation>
    </message>
    <message id="DiagnoseDistributedConfirmed">
        <source>%1 confirmed the user</source>
        <translation>%1 confirmed the user</translation>
    </message>
    <message id="DiagnoseHintDistributed">
        <source>The distributed print server is down or does not know the user: tell the print service&apos;s administrator.</source>
        <translation>The distributed print server is down or does not know the user: tell the print service&apos;s administrator.</translation>
    </message>
    <message id="DiagnoseNoLocalServer">
        <source>no local print server is used</source>
        <translation>no local print server is used</translation>
    </message>
    <message id="DiagnoseLocalServerStatus">
        <source>%1: login page status %2</source>
        <translation>%1: login page status %2</translation>
    </message>
    <message id="DiagnoseLocalServerAnswered">
        <source>%1: login page answered 200</source>
        <translation>%1: login page answered 200</translation>
    </message>
    <message id="DiagnoseHintLocalServer">
        <source>Check the local server&apos;s address, port and HTTPS setting in the preferences.</source>
        <translation>Check the local server&apos;s address, port and HTTPS setting in the preferences.</translation>
    </message>
    <message id="DiagnoseSchedulerNotLoaded">
        <source>the scheduler queries cannot be loaded: %1</source>
        <translation>the scheduler queries cannot be loaded: %1</translation>
    </message>
    <message id="DiagnoseSchedulerSilent">
        <source>the scheduler at %1 does not answer</source>
        <translation>the scheduler at %1 does not answer</translation>
    </message>
    <message id="DiagnoseSchedulerAnswers">
        <source>the scheduler answers at %1</source>
        <translation>the scheduler answers at %1</translation>
    </message>
    <message id="DiagnoseHintStartCups">
        <source>Start CUPS (systemctl start cups) or check CUPS_SERVER.</source>
        <translation>Start CUPS (systemctl start cups) or check CUPS_SERVER.</translation>
    </message>
    <message id="DiagnoseNoQueue">
        <source>no queue with device URI quorrel:/</source>
        <translation>no queue with device URI quorrel:/</translation>
    </message>
    <message id="DiagnoseHintInstallPrinter">
        <source>Install the printer: File &gt; Install Printer Driver..., or velquin --configure --install.</source>
        <translation>Install the printer: File &gt; Install Printer Driver..., or velquin --configure --install.</translation>
    </message>
    <message id="DiagnoseQueueIdle">
        <source>queue %1: idle</source>
        <translation>queue %1: idle</translation>
    </message>
    <message id="DiagnoseQueueProcessing">
        <source>queue %1: processing</source>
        <translation>queue %1: processing</translation>
    </message>
    <message id="DiagnoseQueueStopped">
        <source>queue %1: stopped</source>
        <translation>queue %1: stopped</translation>
    </message>
    <message id="DiagnoseQueueUnknown">
        <source>queue %1: state unknown</source>
        <translation>queue %1: state unknown</translation>
    </message>
    <message id="DiagnoseQueueAccepting">
        <source>accepting jobs</source>
        <translation>accepting jobs</translation>
    </message>
    <message id="DiagnoseQueueRejecting">
        <source>rejecting jobs</source>
        <translation>rejecting jobs</translation>
    </message>
    <message id="DiagnoseQueueDevice">
        <source>device URI %1</source>
        <translation>device URI %1</translation>
    </message>
    <message id="DiagnoseReasons">
        <source>reasons %1</source>
        <translation>reasons %1</translation>
    </message>
    <message id="DiagnoseNoReasons">
        <source>reasons none</source>
        <translation>reasons none</translation>
    </message>
    <message id="DiagnoseMessage">
        <source>message &quot;%1&quot;</source>
        <translation>message &quot;%1&quot;</translation>
    </message>
    <message id="DiagnoseHintEnableQueue">
        <source>Enable the queue and let it accept jobs: cupsenable %1; cupsaccept %1.</source>
        <translation>Enable the queue and let it accept jobs: cupsenable %1; cupsaccept %1.</translation>
    </message>
    <message id="DiagnoseFilterMissing">
        <source>%1 is missing</source>
        <translation>%1 is missing</translation>
    </message>
    <message id="DiagnoseFilterFile">
        <source>%1, owner uid %2, mode %3</source>
        <translation>%1, owner uid %2, mode %3</translation>
    </message>
    <message id="DiagnoseHintInstallDriver">
        <source>Install the printer driver again (it installs the filter).</source>
        <translation>Install the printer driver again (it installs the filter).</translation>
    </message>
    <message id="DiagnoseHintFilterOwner">
        <source>The scheduler runs only filters owned by root that no one else may change: reinstall the driver.</source>
        <translation>The scheduler runs only filters owned by root that no one else may change: reinstall the driver.</translation>
    </message>
    <message id="DiagnoseNoPpd">
        <source>the scheduler has no PPD for %1</source>
        <translation>the scheduler has no PPD for %1</translation>
    </message>
    <message id="DiagnosePpd">
        <source>PPD of %1: %2</source>
        <translation>PPD of %1: %2</translation>
    </message>
    <message id="DiagnosePpdNoNickName">
        <source>PPD of %1: no NickName</source>
        <translation>PPD of %1: no NickName</translation>
    </message>
    <message id="DiagnoseHintInstallDriverAgain">
        <source>Install the printer driver again.</source>
        <translation>Install the printer driver again.</translation>
    </message>
    <message id="DiagnoseNoJob">
        <source>no job has been sent to %1</source>
        <translation>no job has been sent to %1</translation>
    </message>
    <message id="DiagnoseJobPending">
        <source>job %1: pending</source>
        <translation>job %1: pending</translation>
    </message>
    <message id="DiagnoseJobHeld">
        <source>job %1: held</source>
        <translation>job %1: held</translation>
    </message>
    <message id="DiagnoseJobProcessing">
        <source>job %1: processing</source>
        <translation>job %1: processing</translation>
    </message>
    <message id="DiagnoseJobStopped">
        <source>job %1: stopped</source>
        <translation>job %1: stopped</translation>
    </message>
    <message id="DiagnoseJobCanceled">
        <source>job %1: canceled</source>
        <translation>job %1: canceled</translation>
    </message>
    <message id="DiagnoseJobAborted">
        <source>job %1: aborted</source>
        <translation>job %1: aborted</translation>
    </message>
    <message id="DiagnoseJobCompleted">
        <source>job %1: completed</source>
        <translation>job %1: completed</translation>
    </message>
    <message id="DiagnoseJobUnknown">
        <source>job %1: state unknown</source>
        <translation>job %1: state unknown</translation>
    </message>
    <message id="DiagnoseHintLastJob">
        <source>The last job did not print: see its reasons and the scheduler&apos;s error log.</source>
        <translation>The last job did not print: see its reasons and the scheduler&apos;s error log.</translation>
    </message>
    <message id="DiagnoseNoSupplies">
        <source>the scheduler holds no supply levels for %1 (the filter reports them while a job prints)</source>
        <translation>the scheduler holds no supply levels for %1 (the filter reports them while a job prints)</translation>
    </message>
    <message id="DiagnoseSupplies">
        <source>supplies %1: %2 %</source>
        <translation>supplies %1: %2 %</translation>
    </message>
    <message id="DiagnoseHintNoNetworkAddress">
        <source>Connect to a network (cable, Wi-Fi or VPN); the app signs in only with an address of its own.</source>
        <translation>Connect to a network (cable, Wi-Fi or VPN); the app signs in only with an address of its own.</translation>
    </message>
    <message id="DiagnoseHintServerUnreachable">
        <source>Check the server address and port, and that a firewall lets this computer reach the server.</source>
        <translation>Check the server address and port, and that a firewall lets this computer reach the server.</translation>
    </message>
    <message id="DiagnoseHintServerTimedOut">
        <source>The server is overloaded or is not the print service: check the address and port, or tell the print service&apos;s administrator.</source>
        <translation>The server is overloaded or is not the print service: check the address and port, or tell the print service&apos;s administrator.</translation>
    </message>
    <message id="DiagnoseHintTlsUntrusted">
        <source>Ask for a certificate from a trusted authority, or add the authority to the system&apos;s certificate store.</source>
        <translation>Ask for a certificate from a trusted authority, or add the authority to the system&apos;s certificate store.</translation>
    </message>
    <message id="DiagnoseHintTlsWrongHost">
        <source>Check the server address: the certificate must name it. If it is right, the server needs a certificate for this address.</source>
        <translation>Check the server address: the certificate must name it. If it is right, the server needs a certificate for this address.</translation>
    </message>
    <message id="DiagnoseHintTlsExpired">
        <source>Check this computer&apos;s date and time; if they are right, the server needs a new certificate.</source>
        <translation>Check this computer&apos;s date and time; if they are right, the server needs a new certificate.</translation>
    </message>
    <message id="DiagnoseHintTlsHandshakeTimedOut">
        <source>Check that the port serves HTTPS (or turn HTTPS off for a plain HTTP port).</source>
        <translation>Check that the port serves HTTPS (or turn HTTPS off for a plain HTTP port).</translation>
    </message>
    <message id="DiagnoseHintTlsFailed">
        <source>Check that the port serves HTTPS and that the HTTPS setting matches the server.</source>
        <translation>Check that the port serves HTTPS and that the HTTPS setting matches the server.</translation>
    </message>
    <message id="DiagnoseHintProxyUnreachable">
        <source>Check the proxy address and port, and that the proxy runs.</source>
        <translation>Check the proxy address and port, and that the proxy runs.</translation>
    </message>
    <message id="DiagnoseHintProxyCredentials">
        <source>Check the proxy user name and password.</source>
        <translation>Check the proxy user name and password.</translation>
    </message>
    <message id="DiagnoseHintProxyRefused">
        <source>Ask the proxy&apos;s administrator to let this computer reach the print server.</source>
        <translation>Ask the proxy&apos;s administrator to let this computer reach the print server.</translation>
    </message>
    <message id="DiagnoseHintServerError">
        <source>The print service has a fault: try again later or tell its administrator.</source>
        <translation>The print service has a fault: try again later or tell its administrator.</translation>
    </message>
    <message id="DiagnoseHintAnswerTooLarge">
        <source>The address and port lead to another kind of server: check them.</source>
        <translation>The address and port lead to another kind of server: check them.</translation>
    </message>
    <message id="DiagnoseHintNotPrintService">
        <source>Check the server address, port and HTTPS setting: another kind of server answers there.</source>
        <translation>Check the server address, port and HTTPS setting: another kind of server answers there.</translation>
    </message>
    <message id="DiagnoseHintRefusedByService">
        <source>Check the print user ID; the print service does not accept it.</source>
        <translation>Check the print user ID; the print service does not accept it.</translation>
    </message>
    <!-- The scripts' reasons and warnings: the keys of their keyed lines, each English text
         the script's own words -->
    <message id="InstallReasonNoFolder">
        <source>cannot locate the script's folder</source>
        <translation>cannot locate the script's folder</translation>
    </message>
    <message id="InstallReasonNoScriptLines">
        <source>cannot read %1; reinstall the app (apt-get install --reinstall velquin)</source>
        <translation>cannot read %1; reinstall the app (apt-get install --reinstall velquin)</translation>
    </message>
    <message id="InstallReasonUsage">
        <source>usage: InstallPkg.sh RESOURCES PRINTER_NAME quorrel:/ USER_ID USER_PREFERENCE_FILE STAGED_NAME / -allowUntrusted (%1 arguments given)</source>
        <translation>usage: InstallPkg.sh RESOURCES PRINTER_NAME quorrel:/ USER_ID USER_PREFERENCE_FILE STAGED_NAME / -allowUntrusted (%1 arguments given)</translation>
    </message>
    <message id="InstallReasonResourcesRelative">
        <source>the resources folder is not an absolute path: %1</source>
        <translation>the resources folder is not an absolute path: %1</translation>
    </message>
    <message id="InstallReasonNoResources">
        <source>no resources folder %1</source>
        <translation>no resources folder %1</translation>
    </message>
    <message id="InstallReasonOtherResources">
        <source>%1 is not the resources folder of this script (%2)</source>
        <translation>%1 is not the resources folder of this script (%2)</translation>
    </message>
    <message id="InstallReasonNoPackage">
        <source>the driver package %1 is missing; reinstall the app (apt-get install --reinstall velquin)</source>
        <translation>the driver package %1 is missing; reinstall the app (apt-get install --reinstall velquin)</translation>
    </message>
    <message id="InstallReasonNoCopyScript">
        <source>the copy script %1 is missing; reinstall the app (apt-get install --reinstall velquin)</source>
        <translation>the copy script %1 is missing; reinstall the app (apt-get install --reinstall velquin)</translation>
    </message>
    <message id="InstallReasonDeviceURI">
        <source>the device URI must be %1, not %2</source>
        <translation>the device URI must be %1, not %2</translation>
    </message>
    <message id="InstallReasonPreferenceFile">
        <source>not an absolute, normalised user preference file path: %1</source>
        <translation>not an absolute, normalised user preference file path: %1</translation>
    </message>
    <message id="InstallReasonStagingName">
        <source>not a staging name: %1</source>
        <translation>not a staging name: %1</translation>
    </message>
    <message id="InstallReasonTarget">
        <source>the install target must be /, not %1</source>
        <translation>the install target must be /, not %1</translation>
    </message>
    <message id="InstallReasonLastArgument">
        <source>the last argument must be -allowUntrusted, not %1</source>
        <translation>the last argument must be -allowUntrusted, not %1</translation>
    </message>
    <message id="InstallReasonTestRoot">
        <source>VELQUIN_TEST_ROOT is not an absolute path</source>
        <translation>VELQUIN_TEST_ROOT is not an absolute path</translation>
    </message>
    <message id="InstallReasonAptConfig">
        <source>cannot ask apt where the package database is</source>
        <translation>cannot ask apt where the package database is</translation>
    </message>
    <message id="InstallReasonNoPrinterName">
        <source>no printer name given; nothing was changed</source>
        <translation>no printer name given; nothing was changed</translation>
    </message>
    <message id="InstallReasonShortenName">
        <source>cannot shorten the printer name; nothing was changed</source>
        <translation>cannot shorten the printer name; nothing was changed</translation>
    </message>
    <message id="InstallReasonNoClients">
        <source>the CUPS client programs lpstat and lpadmin are missing: install the package cups-client (apt-get install cups-client) and try again; nothing was changed</source>
        <translation>the CUPS client programs lpstat and lpadmin are missing: install the package cups-client (apt-get install cups-client) and try again; nothing was changed</translation>
    </message>
    <message id="InstallReasonPackageVersion">
        <source>cannot read the version of %1; reinstall the app (apt-get install --reinstall velquin); nothing was changed</source>
        <translation>cannot read the version of %1; reinstall the app (apt-get install --reinstall velquin); nothing was changed</translation>
    </message>
    <message id="InstallReasonDamagedNewer">
        <source>the installed driver strandle %1 is damaged (files missing or changed) and is newer than the bundled %2: reinstall it (apt-get install --reinstall strandle) and try again; nothing was changed</source>
        <translation>the installed driver strandle %1 is damaged (files missing or changed) and is newer than the bundled %2: reinstall it (apt-get install --reinstall strandle) and try again; nothing was changed</translation>
    </message>
    <message id="InstallReasonAptRefuses">
        <source>apt cannot install the driver package (%1): repair the package system (apt-get -f install) and try again; nothing was changed</source>
        <translation>apt cannot install the driver package (%1): repair the package system (apt-get -f install) and try again; nothing was changed</translation>
    </message>
    <message id="InstallReasonSettings">
        <source>step 1 of 3, placing the settings, failed; nothing was installed</source>
        <translation>step 1 of 3, placing the settings, failed; nothing was installed</translation>
    </message>
    <message id="InstallReasonDriverCause">
        <source>step 2 of 3, installing the driver package, failed (%1); the settings are in place, no printer queue was set up</source>
        <translation>step 2 of 3, installing the driver package, failed (%1); the settings are in place, no printer queue was set up</translation>
    </message>
    <message id="InstallReasonDriver">
        <source>step 2 of 3, installing the driver package, failed; the settings are in place, no printer queue was set up</source>
        <translation>step 2 of 3, installing the driver package, failed; the settings are in place, no printer queue was set up</translation>
    </message>
    <message id="InstallReasonRepair">
        <source>step 2 of 3, installing the driver package again over its half-installed copy, failed; the settings are in place, no printer queue was set up</source>
        <translation>step 2 of 3, installing the driver package again over its half-installed copy, failed; the settings are in place, no printer queue was set up</translation>
    </message>
    <message id="InstallReasonNotConfigured">
        <source>step 2 of 3: the driver package strandle is not configured after apt (%1): repair it (apt-get -f install) and try again; the settings are in place, no printer queue was set up</source>
        <translation>step 2 of 3: the driver package strandle is not configured after apt (%1): repair it (apt-get -f install) and try again; the settings are in place, no printer queue was set up</translation>
    </message>
    <message id="InstallReasonNoPPD">
        <source>step 2 of 3: the driver package did not install %1: reinstall it (apt-get install --reinstall strandle) and try again; the settings are in place, no printer queue was set up</source>
        <translation>step 2 of 3: the driver package did not install %1: reinstall it (apt-get install --reinstall strandle) and try again; the settings are in place, no printer queue was set up</translation>
    </message>
    <message id="InstallReasonQueue">
        <source>step 3 of 3, setting up the printer queue '%1' with device URI %2, failed (%3); the settings and the driver are in place</source>
        <translation>step 3 of 3, setting up the printer queue '%1' with device URI %2, failed (%3); the settings and the driver are in place</translation>
    </message>
    <message id="InstallReasonQueueURI">
        <source>step 3 of 3: the printer queue '%1' does not use %2 after lpadmin; the settings and the driver are in place</source>
        <translation>step 3 of 3: the printer queue '%1' does not use %2 after lpadmin; the settings and the driver are in place</translation>
    </message>
    <message id="CopyReasonNoFolder">
        <source>cannot locate myself</source>
        <translation>cannot locate myself</translation>
    </message>
    <message id="CopyReasonNoScriptLines">
        <source>cannot read %1; reinstall the app (apt-get install --reinstall velquin)</source>
        <translation>cannot read %1; reinstall the app (apt-get install --reinstall velquin)</translation>
    </message>
    <message id="CopyReasonTestRoot">
        <source>VELQUIN_TEST_ROOT is not an absolute path</source>
        <translation>VELQUIN_TEST_ROOT is not an absolute path</translation>
    </message>
    <message id="CopyReasonUsage">
        <source>usage: CopyPlist.sh USER_PREFERENCE_FILE STAGED_NAME -allowUntrusted (%1 arguments given)</source>
        <translation>usage: CopyPlist.sh USER_PREFERENCE_FILE STAGED_NAME -allowUntrusted (%1 arguments given)</translation>
    </message>
    <message id="CopyReasonPreferenceFile">
        <source>not an absolute, normalised user preference file path: %1</source>
        <translation>not an absolute, normalised user preference file path: %1</translation>
    </message>
    <message id="CopyReasonStagingName">
        <source>not a staging name: %1</source>
        <translation>not a staging name: %1</translation>
    </message>
    <message id="CopyReasonLastArgument">
        <source>the last argument must be -allowUntrusted, not %1</source>
        <translation>the last argument must be -allowUntrusted, not %1</translation>
    </message>
    <message id="CopyReasonNoRebuild">
        <source>velquin-rebuild-settings is missing beside the helper; reinstall the app (apt-get install --reinstall velquin)</source>
        <translation>velquin-rebuild-settings is missing beside the helper; reinstall the app (apt-get install --reinstall velquin)</translation>
    </message>
    <message id="CopyReasonUserNotNumber">
        <source>the requesting user id is not a number: %1</source>
        <translation>the requesting user id is not a number: %1</translation>
    </message>
    <message id="CopyReasonNoUser">
        <source>no user with id %1</source>
        <translation>no user with id %1</translation>
    </message>
    <message id="CopyReasonNoGroup">
        <source>no group for user id %1</source>
        <translation>no group for user id %1</translation>
    </message>
    <message id="CopyReasonInspect">
        <source>cannot inspect %1</source>
        <translation>cannot inspect %1</translation>
    </message>
    <message id="CopyReasonLink">
        <source>refusing %1: it is a symbolic link</source>
        <translation>refusing %1: it is a symbolic link</translation>
    </message>
    <message id="CopyReasonNoStaged">
        <source>no staged settings file %1</source>
        <translation>no staged settings file %1</translation>
    </message>
    <message id="CopyReasonStagedOwner">
        <source>refusing %1: owned by user id %2, not by the user who asked (%3)</source>
        <translation>refusing %1: owned by user id %2, not by the user who asked (%3)</translation>
    </message>
    <message id="CopyReasonStagedSize">
        <source>refusing %1: %2 bytes, more than a settings file holds (%3)</source>
        <translation>refusing %1: %2 bytes, more than a settings file holds (%3)</translation>
    </message>
    <message id="CopyReasonCreateFolder">
        <source>cannot create %1 (the disk is full or the folder is read-only); the settings were not placed</source>
        <translation>cannot create %1 (the disk is full or the folder is read-only); the settings were not placed</translation>
    </message>
    <message id="CopyReasonOpenFolder">
        <source>cannot open %1</source>
        <translation>cannot open %1</translation>
    </message>
    <message id="CopyReasonLocked">
        <source>another copy of the settings is still running; try again</source>
        <translation>another copy of the settings is still running; try again</translation>
    </message>
    <message id="CopyReasonLeftover">
        <source>cannot remove %1, left by an earlier run</source>
        <translation>cannot remove %1, left by an earlier run</translation>
    </message>
    <message id="CopyReasonUserLeftovers">
        <source>cannot remove what an earlier run left in %1</source>
        <translation>cannot remove what an earlier run left in %1</translation>
    </message>
    <message id="CopyReasonWriteSystem">
        <source>cannot write in %1 (the disk is full or the folder is read-only); the settings were not placed</source>
        <translation>cannot write in %1 (the disk is full or the folder is read-only); the settings were not placed</translation>
    </message>
    <message id="CopyReasonReadStaged">
        <source>cannot read %1 as the user who asked</source>
        <translation>cannot read %1 as the user who asked</translation>
    </message>
    <message id="CopyReasonStagedEmpty">
        <source>refusing %1: it is empty</source>
        <translation>refusing %1: it is empty</translation>
    </message>
    <message id="CopyReasonStagedTooLarge">
        <source>refusing %1: it holds more than %2 bytes, more than a settings file holds</source>
        <translation>refusing %1: it holds more than %2 bytes, more than a settings file holds</translation>
    </message>
    <message id="CopyReasonStagedNotPlist">
        <source>refusing %1: it is not an XML property list</source>
        <translation>refusing %1: it is not an XML property list</translation>
    </message>
    <message id="CopyReasonStagedTooDeep">
        <source>refusing %1: it nests more than %2 levels deep</source>
        <translation>refusing %1: it nests more than %2 levels deep</translation>
    </message>
    <message id="CopyReasonStagedNoDictionary">
        <source>refusing %1: it is not an XML property list with a dictionary</source>
        <translation>refusing %1: it is not an XML property list with a dictionary</translation>
    </message>
    <message id="CopyReasonStagedUnwritable">
        <source>refusing %1: its settings cannot be written as a property list</source>
        <translation>refusing %1: its settings cannot be written as a property list</translation>
    </message>
    <message id="CopyReasonRebuild">
        <source>%2</source>
        <translation>%2</translation>
    </message>
    <message id="CopyReasonOwner">
        <source>cannot give %1 to %2</source>
        <translation>cannot give %1 to %2</translation>
    </message>
    <message id="CopyReasonMode">
        <source>cannot set the mode of %1</source>
        <translation>cannot set the mode of %1</translation>
    </message>
    <message id="CopyReasonWriteUser">
        <source>cannot write in %1 as user id %2 (the disk is full, the folder is read-only or not the user's); the settings were not placed</source>
        <translation>cannot write in %1 as user id %2 (the disk is full, the folder is read-only or not the user's); the settings were not placed</translation>
    </message>
    <message id="CopyReasonNameBackup">
        <source>cannot name a backup in %1</source>
        <translation>cannot name a backup in %1</translation>
    </message>
    <message id="CopyReasonKeepOld">
        <source>cannot keep the old %1</source>
        <translation>cannot keep the old %1</translation>
    </message>
    <message id="CopyReasonPlace">
        <source>cannot place %1</source>
        <translation>cannot place %1</translation>
    </message>
    <message id="CopyReasonPlaceUser">
        <source>cannot place %1 as user id %2</source>
        <translation>cannot place %1 as user id %2</translation>
    </message>
    <message id="CopyWarningStagedLeft">
        <source>placed, but could not remove %1</source>
        <translation>placed, but could not remove %1</translation>
    </message>
    <message id="AdminReasonNoFolder">
        <source>cannot locate myself</source>
        <translation>cannot locate myself</translation>
    </message>
    <message id="AdminReasonNoResources">
        <source>no resources folder beside %1</source>
        <translation>no resources folder beside %1</translation>
    </message>
    <message id="AdminReasonNoUid">
        <source>PKEXEC_UID does not name the user who asked: %1</source>
        <translation>PKEXEC_UID does not name the user who asked: %1</translation>
    </message>
    <message id="AdminReasonNoUser">
        <source>no user with id %1</source>
        <translation>no user with id %1</translation>
    </message>
    <message id="AdminReasonUsage">
        <source>usage: velquin-admin /bin/bash SCRIPT ARGUMENT...</source>
        <translation>usage: velquin-admin /bin/bash SCRIPT ARGUMENT...</translation>
    </message>
    <message id="AdminReasonShell">
        <source>only /bin/bash runs the app's scripts, not: %1</source>
        <translation>only /bin/bash runs the app's scripts, not: %1</translation>
    </message>
    <message id="AdminReasonScriptPath">
        <source>the script path is not absolute and normalised: %1</source>
        <translation>the script path is not absolute and normalised: %1</translation>
    </message>
    <message id="AdminReasonNoScript">
        <source>no such script: %1</source>
        <translation>no such script: %1</translation>
    </message>
    <message id="AdminReasonOtherScript">
        <source>not one of the app's scripts in %1: %2</source>
        <translation>not one of the app's scripts in %1: %2</translation>
    </message>
    <message id="AdminReasonCopyArguments">
        <source>CopyPlist.sh takes 3 arguments, not %1</source>
        <translation>CopyPlist.sh takes 3 arguments, not %1</translation>
    </message>
    <message id="AdminReasonInstallArguments">
        <source>InstallPkg.sh takes 8 arguments, not %1</source>
        <translation>InstallPkg.sh takes 8 arguments, not %1</translation>
    </message>
    <message id="AdminReasonResources">
        <source>not the resources folder %1: %2</source>
        <translation>not the resources folder %1: %2</translation>
    </message>
    <message id="AdminReasonPreferenceFile">
        <source>not a user preference file path: %1</source>
        <translation>not a user preference file path: %1</translation>
    </message>
    <message id="AdminReasonStagingName">
        <source>not a staging name: %1</source>
        <translation>not a staging name: %1</translation>
    </message>
    <message id="AdminReasonDeviceURI">
        <source>the device URI must be quorrel:/, not %1</source>
        <translation>the device URI must be quorrel:/, not %1</translation>
    </message>
    <message id="AdminReasonTarget">
        <source>the install target must be /, not %1</source>
        <translation>the install target must be /, not %1</translation>
    </message>
    <message id="AdminReasonLastArgument">
        <source>the last argument must be -allowUntrusted, not %1</source>
        <translation>the last argument must be -allowUntrusted, not %1</translation>
    </message>
</context>
</TS>

/*
 * Gives each test of the command line program a world of its own inside a temporary folder: a
 * home, a system root, a resources folder and a record of script calls. SetUp fills in the paths
 * and must come before the other members. Tests then prepare state with storeSettings or trustCA,
 * start the program with run, whose environment points at these folders, and look at the
 * preference files or at scriptArguments.
 */
#include "CliTestSupport.h"

#include "InstallTestSupport.h"
#include "PrintServiceDouble.h"

#include <unistd.h>

namespace velquin::clitest {

bool runningAsRoot() {
    return ::geteuid() == 0;
}

void CliWorld::SetUp() {
    const fs::path base = folder_.path();
    // Traversable by other users, as "/" is (the scripts read as the user who asked).
    fs::permissions(base, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    home_ = base / "home";
    root_ = base / "root";
    resources_ = base / "resources";
    // Only the path is set here; the first script that appends to it creates the file.
    record_ = base / "script-arguments";
    fs::create_directories(home_);
    testsupport::makeTestRoot(root_);
    // Creates the resources folder too, which the copies below need.
    fs::create_directories(resources_ / "real");
    fs::copy(fs::path(VELQUIN_STAGED_RESOURCES_DIR) / "translations", resources_ / "translations");
    fs::copy_file(fs::path(VELQUIN_SOURCE_RESOURCES_DIR) / "InitConfig.plist",
                  resources_ / "InitConfig.plist");

    // Each script records the arguments it was started with, then runs the app's real script.
    // The install script checks that it is run from its resources folder, so it stays there and
    // its recorder records from inside it.
    fs::copy_file(fs::path(VELQUIN_SOURCE_RESOURCES_DIR) / "CopyPlist.sh",
                  resources_ / "real" / "CopyPlist.sh");
    // The lines file both scripts read from their own folder.
    for (const fs::path& folder : {resources_ / "real", resources_}) {
        fs::copy_file(fs::path(VELQUIN_SOURCE_RESOURCES_DIR) / "ScriptLines.bash",
                      folder / "ScriptLines.bash");
    }
    testsupport::linkRebuildTool(resources_ / "real");
    // Each argument ends in a NUL byte, so arguments with spaces or line breaks stay apart: "a b"
    // and "c" are recorded as the script's path, "a b" and "c". The exec hands the real script's
    // exit status straight to the caller. The record's path stands in single quotes, so it must
    // contain none.
    testsupport::writeFile(resources_ / "CopyPlist.sh",
                           "#!/bin/bash\nprintf '%s\\0' \"$0\" \"$@\" >>'" + record_.string() +
                               "'\nexec /bin/bash \"$(dirname \"$0\")/real/CopyPlist.sh\" \"$@\"\n",
                           fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
    const std::string install =
        testsupport::readFile(fs::path(VELQUIN_SOURCE_RESOURCES_DIR) / "InstallPkg.sh");
    // The recorder's lines go in front of the script's text in one file, so $0 still names a
    // script in the resources folder.
    testsupport::writeFile(
        resources_ / "InstallPkg.sh",
        "#!/bin/bash\nprintf '%s\\0' \"$0\" \"$@\" >>'" + record_.string() + "'\n" + install,
        fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
            fs::perms::others_read | fs::perms::others_exec);
}

platform::ProcessOutcome CliWorld::run(const std::vector<std::string>& arguments,
                                       const std::optional<std::string>& standardInput,
                                       const std::vector<std::string>& environment) const {
    std::vector<std::string> argv;
    std::vector<std::string> env = {
        "HOME=" + home_.string(),
        "VELQUIN_STAGING_DIR=" + (root_ / "tmp").string() + "/",
        "VELQUIN_RESOURCES_DIR=" + resources_.string(),
        "VELQUIN_TEST_ROOT=" + root_.string(),
        "LANG=en_US.UTF-8",
        "LC_ALL=en_US.UTF-8",
    };
    // The caller's entries replace the world's own of the same name.
    for (const std::string& entry : environment) {
        // The name keeps its "=", so "LANG=C" replaces LANG but leaves a LANGUAGE entry alone.
        // Every entry needs that sign: without one, find gives npos, the name becomes empty and
        // matches every variable.
        const std::string name = entry.substr(0, entry.find('=') + 1);
        std::erase_if(env, [&name](const std::string& own) { return own.rfind(name, 0) == 0; });
        env.push_back(entry);
    }
    // An empty string still means a redirected, empty input; only nullopt leaves standard input
    // alone.
    if (standardInput) {
        const fs::path input = folder_.path() / "standard-input";
        testsupport::writeFile(input, *standardInput);
        // The word after the -c text becomes $0 and the test's arguments become $@, so the shell
        // never splits or expands them. The input's path travels in a variable for the same
        // reason.
        argv = {"/bin/bash", "-c", "exec \"$0\" \"$@\" <\"$VELQUIN_TEST_STDIN\"", VELQUIN_CLI};
        env.push_back("VELQUIN_TEST_STDIN=" + input.string());
    } else {
        argv = {VELQUIN_CLI};
    }
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return platform::runProcess(argv, env);
}

// A later call replaces the certificate of an earlier one.
void CliWorld::trustCA(const std::string& certificate) const {
    fs::copy_file(fs::path(doubles::certificateDirectory()) / certificate,
                  resources_ / "cacert.pem", fs::copy_options::overwrite_existing);
}

void CliWorld::storeSettings(
    const std::vector<std::pair<std::string, std::string>>& entries) const {
    // SetUp creates only the home folder itself, so the folders below it are made here.
    fs::create_directories(userPreferenceFile().parent_path());
    testsupport::writePropertyList(userPreferenceFile().string(), entries);
}

fs::path CliWorld::userPreferenceFile() const {
    return home_ / ".config" / "velquin" / "com.tamsk.Orbenst.plist";
}

fs::path CliWorld::systemPreferenceFile() const {
    return root_ / "etc" / "velquin" / "com.tamsk.Orbenst.plist";
}

// Nothing in this class empties the record, so it covers the script calls of every run since
// SetUp, in order.
std::string CliWorld::scriptArguments() const {
    return testsupport::readFile(record_);
}

// Drops a line only when it names both forms; a line that mentions just one of them is kept.
std::string withoutPrintUserIDWarning(const std::string& standardError) {
    // In any language: the line that points to the two other forms.
    const std::string others = "--print-user-id-stdin";
    std::string kept;
    std::size_t start = 0;
    while (start < standardError.size()) {
        std::size_t end = standardError.find('\n', start);
        // The line break stays with its line, so kept lines join up unchanged, and a last line
        // without one ends at the text's size.
        end = end == std::string::npos ? standardError.size() : end + 1;
        const std::string line = standardError.substr(start, end - start);
        if (line.find(others) == std::string::npos ||
            line.find("--print-user-id-file FILE") == std::string::npos) {
            kept += line;
        }
        start = end;
    }
    return kept;
}

}  // namespace velquin::clitest

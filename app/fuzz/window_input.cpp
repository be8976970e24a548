// What the windows take from outside before any field rule: the command line and environment
// that decide whether the windows may open, and a text typed or pasted into an address octet.
// The first byte picks the edited octet; the rest, split at NUL bytes, is the command line
// (the first word also the platform, the second the display), and as a whole the octet's text
// (UTF-8). Properties: an option refused is one of the arguments; without any platform or
// display there is no graphical session; a spread text starts at a real octet, fills no octet
// beyond the fourth, puts a whole address from the first octet, and keeps the text's parts in
// order.
#include "CommandLine.h"
#include "FuzzCheck.h"
#include "OctetFields.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const int edited = data[0] % 4;
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);

    std::vector<std::string> words{"velquin"};
    std::string word;
    for (const char c : rest) {
        if (c == '\0') {
            words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    words.push_back(word);
    std::vector<const char*> argv;
    for (const std::string& w : words) {
        argv.push_back(w.c_str());
    }
    const int argc = static_cast<int>(argv.size());
    if (const auto unknown = velquin::cli::firstUnknownWindowOption(argc, argv.data())) {
        bool found = false;
        for (std::size_t i = 1; i < words.size(); ++i) {
            found = found || words[i] == *unknown;
        }
        FUZZ_CHECK(found);
    }
    const auto bare = velquin::cli::graphicalEnvironment(1, argv.data(), nullptr, nullptr, nullptr);
    FUZZ_CHECK(!velquin::cli::hasGraphicalSession(bare));
    const auto chosen = velquin::cli::graphicalEnvironment(
        argc, argv.data(), words.size() > 1 ? words[1].c_str() : nullptr,
        words.size() > 2 ? words[2].c_str() : nullptr, nullptr);
    (void)velquin::cli::hasGraphicalSession(chosen);

    const QString text = QString::fromUtf8(rest.data(), static_cast<qsizetype>(rest.size()));
    const auto spread = velquin::platform::spreadOctetText(edited, text);
    FUZZ_CHECK(spread.spread == text.contains(QLatin1Char('.')));
    if (spread.spread) {
        FUZZ_CHECK(spread.firstIndex >= 0 && spread.firstIndex <= edited);
        FUZZ_CHECK(!spread.parts.isEmpty());
        FUZZ_CHECK(spread.firstIndex + spread.parts.size() <= 4);
        const QStringList all = text.split(QLatin1Char('.'));
        FUZZ_CHECK(all.size() != 4 || spread.firstIndex == 0);
        for (qsizetype i = 0; i < spread.parts.size(); ++i) {
            FUZZ_CHECK(spread.parts[i] == all[i]);
        }
    }
    return 0;
}

// zwimage: command-line client of the image library.
//   zwimage [--no-bridge] [--no-zlib] info FILE
//   zwimage [--no-bridge] [--no-zlib] convert IN OUT
//   zwimage [--no-bridge] [--no-zlib] render IN OUT STEP...
//   zwimage frames IN PREFIX
//   zwimage barcode TEXT OUT [--height H] [--label 0..6]
// `info` of a small PNG is answered here with Qt Core alone; everything else
// runs in the commands module.
#include "CommandsModule.h"
#include "InfoReport.h"
#include "QuickPngInfo.h"

#include <zeltwerk2010/Environment.h>

#include <QString>
#include <QStringList>

#include <cstring>
#include <optional>

namespace {

// The exit code of a command answered here; none for the module's commands.
std::optional<int> answerHere(int argc, char** argv)
{
    bool bridge = true;
    QStringList words;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-bridge") == 0)
            bridge = false;
        else if (std::strcmp(argv[i], "--no-zlib") == 0)
            zw::setZlibDisabled(true);
        else if (std::strncmp(argv[i], "--", 2) == 0)
            return std::nullopt;
        else
            words << QString::fromLocal8Bit(argv[i]);
    }
    if (words.size() != 2 || words[0] != QLatin1String("info"))
        return std::nullopt;
    const std::optional<InfoReport> report = QuickPngInfo::read(words[1], bridge);
    if (!report)
        return std::nullopt;
    printInfo(*report);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (const std::optional<int> exitCode = answerHere(argc, argv))
        return *exitCode;
    return runCommandsModule(argc, argv);
}

// zwimage: command-line client of the image library (commands in CommandTable.h).
// `info` of a small PNG is answered here with Qt Core alone; everything else
// runs in the commands module.
#include "CommandTable.h"
#include "CommandsModule.h"
#include "InfoReport.h"
#include "QuickPngInfo.h"

#include <ToolConsole.h>
#include <zeltwerk2010/Environment.h>

#include <QString>
#include <QStringList>

#include <optional>

namespace {

using QuickHandler = std::optional<int> (*)(const ZwImage::CommandLine&);

std::optional<int> quickInfo(const ZwImage::CommandLine& line)
{
    const std::optional<InfoReport> report = QuickPngInfo::read(line.arguments.first(), line.bridgeEnabled);
    if (!report)
        return std::nullopt;
    printInfo(*report);
    return ToolConsole::ExitOk;
}

// What this side answers without the graphical half.
struct QuickHandlers {
    using Handler = QuickHandler;
    static constexpr Handler info = quickInfo;
    static constexpr Handler convert = nullptr;
    static constexpr Handler render = nullptr;
    static constexpr Handler frames = nullptr;
    static constexpr Handler barcode = nullptr;
};

// The exit code of a command answered here; none for the module's commands.
std::optional<int> answerHere(int argc, char** argv)
{
    static constexpr auto Table = ZwImage::commandTable<QuickHandlers>();
    QStringList words;
    for (int i = 1; i < argc; ++i)
        words << QString::fromLocal8Bit(argv[i]);
    const ZwImage::CommandLine line = ZwImage::parseCommandLine(Table, words);
    const auto* command = ZwImage::findCommand(Table, line.command);
    if (!line.unknownOption.isEmpty() || !command || !command->handler || !command->accepts(line.arguments.size()))
        return std::nullopt;
    zw::setZlibDisabled(!line.zlibEnabled);
    return command->handler(line);
}

} // namespace

int main(int argc, char** argv)
{
    ToolConsole::setUp("zwimage");
    if (const std::optional<int> exitCode = answerHere(argc, argv))
        return *exitCode;
    return runCommandsModule(argc, argv);
}

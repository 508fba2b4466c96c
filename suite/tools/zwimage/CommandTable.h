#pragma once
// The commands of zwimage, described once. The table drives the dispatch and
// the usage text in the commands module and the quick path in the program;
// each side supplies the handlers it has (the program only a quick `info`).
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace ZwImage {

// How a command takes options: the decoder switches anywhere on the line, or
// options of its own after its arguments (then it must come first).
enum class Options { DecoderSwitches, OwnAfterArguments };

constexpr int AnyNumber = -1;

// A command line taken apart; `arguments` follow the command's name.
struct CommandLine {
    QString command;
    QStringList arguments;
    bool bridgeEnabled = true;
    bool zlibEnabled = true;
    QString unknownOption;
    bool ownOptionsNotFirst = false;
};

template <typename Handler>
struct Command {
    const char* name;
    const char* argumentsText;  // in the usage text; %1 stands for the output types
    int minimumArguments;
    int maximumArguments;  // or AnyNumber
    bool needsGraphicalHalf;  // draws text, so needs fonts
    Options options;
    Handler handler;

    bool accepts(qsizetype count) const
    {
        return count >= minimumArguments && (maximumArguments == AnyNumber || count <= maximumArguments);
    }
};

// `Handlers` names one handler per command (null where that side has none).
template <typename Handlers>
constexpr auto commandTable()
{
    using Entry = Command<typename Handlers::Handler>;
    return std::array{
        Entry{"info", "FILE", 1, 1, false, Options::DecoderSwitches, Handlers::info},
        Entry{"convert", "IN OUT   (OUT: %1)", 2, 2, false, Options::DecoderSwitches, Handlers::convert},
        Entry{"render", "IN OUT STEP...\n"
                        "         steps, applied in order: smooth | nearest | trim | scale=WxH | fit=WxH\n"
                        "         | rotate=DEGREES | grey=FORMULA (0..7) | shadow=BLUR (0..10)",
              3, AnyNumber, false, Options::DecoderSwitches, Handlers::render},
        Entry{"frames", "IN PREFIX", 2, 2, false, Options::DecoderSwitches, Handlers::frames},
        Entry{"barcode", "TEXT OUT [--height H] [--label 0..6]", 2, AnyNumber, true, Options::OwnAfterArguments,
              Handlers::barcode},
    };
}

template <typename Table>
auto findCommand(const Table& table, const QString& name) -> const typename Table::value_type*
{
    for (const auto& command : table)
        if (name == QLatin1String(command.name))
            return &command;
    return nullptr;
}

// Splits `words` (the line without the program's name) by the table's rules.
template <typename Table>
CommandLine parseCommandLine(const Table& table, const QStringList& words)
{
    CommandLine line;
    const auto* first = words.isEmpty() ? nullptr : findCommand(table, words.first());
    if (first && first->options == Options::OwnAfterArguments) {
        line.command = words.first();
        line.arguments = words.mid(1);
        return line;
    }
    QStringList positional;
    for (const QString& word : words) {
        if (word == QLatin1String("--no-bridge"))
            line.bridgeEnabled = false;
        else if (word == QLatin1String("--no-zlib"))
            line.zlibEnabled = false;
        else if (word.startsWith(QLatin1String("--")))
            line.unknownOption = line.unknownOption.isEmpty() ? word : line.unknownOption;
        else
            positional << word;
    }
    if (!positional.isEmpty()) {
        line.command = positional.takeFirst();
        line.arguments = positional;
        const auto* command = findCommand(table, line.command);
        line.ownOptionsNotFirst = command && command->options == Options::OwnAfterArguments;
    }
    return line;
}

// The usage text, one line (or more) per command.
template <typename Table>
QString usageText(const Table& table)
{
    QString text;
    for (const auto& command : table) {
        text += text.isEmpty() ? QStringLiteral("usage: zwimage ") : QStringLiteral("\n       zwimage ");
        if (command.options == Options::DecoderSwitches)
            text += QStringLiteral("[--no-bridge] [--no-zlib] ");
        text += QLatin1String(command.name) + QLatin1Char(' ') + QLatin1String(command.argumentsText);
    }
    return text;
}

} // namespace ZwImage

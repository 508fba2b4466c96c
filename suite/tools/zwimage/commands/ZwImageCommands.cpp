// The commands of zwimage, the command-line client of the image library,
// with the whole library at hand (the commands are listed in CommandTable.h).
#include "BarcodeCommand.h"
#include "CommandTable.h"
#include "CommandsModule.h"
#include "GifFrames.h"
#include "ImageWriters.h"
#include "InfoReport.h"
#include "ZwImageMessages.h"

#include <ToolConsole.h>

#include <zeltwerk2010/Environment.h>
#include <zeltwerk2010/ZeltPrompt.h>
#include <zeltwerk2010/clsImageMMX.h>

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

using namespace ToolConsole;
using namespace ZwImageMessages;

// Declared ahead because the handlers below report usage errors, while usage itself needs the
// command table, which can only be built after them.
int usage(const QString& problem);

// The library never asks questions here; its messages (decoder errors) go to stderr.
class ConsolePrompts : public zw::PromptService {
public:
    // Every prompt is printed as a problem; the low three bits of the style are compared with the
    // yes/no style, which is answered No, and every other style gets Ok.
    int messageBox(const QString& prompt, int style, const QString&) override
    {
        printProblem(prompt);
        return (style & 7) == zw::PromptYesNo ? zw::PromptResultNo : zw::PromptResultOk;
    }
};

// The first bytes of a file, enough for every signature below.
QByteArray fileHead(const QString& path)
{
    constexpr qint64 SignatureBytes = 8;
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(SignatureBytes) : QByteArray();
}

// The file format by its signature; Targa has none, so the decoder's word counts.
QString formatName(const QByteArray& head, const clsImageMMX& image)
{
    // The signature decides first, so a file whose bytes name no format is called TGA only when
    // the decoder loaded it as one, and unknown otherwise.
    const QString named = signatureFormat(head);
    if (!named.isEmpty())
        return named;
    return image.ImageType() == zw::imgTGA ? QStringLiteral("TGA") : QStringLiteral("unknown");
}

int runInfo(const ZwImage::CommandLine& line)
{
    const QString& path = line.arguments[0];
    if (!QFile::exists(path))
        return fail(noSuchFile(path));
    clsImageMMX image;
    // A file the loader answers false for may still have GIF frames; such a file is reported
    // without a size instead of refused.
    const bool loaded = image.LoadPicFromFile(path);
    const int frames = image.GifCount();
    if (!loaded && frames == 0)
        return fail(notAnImage(path));

    const QByteArray head = fileHead(path);
    InfoReport report{path, formatName(head, image), std::nullopt, image.Alpha(), image.ImageType(), frames};
    if (loaded)
        report.size = QSize(image.Width(), image.Height());
    printInfo(report);
    // The GIF lines come from a second read of the file by gifInfoLines.
    if (report.format == QLatin1String("GIF")) {
        for (const QString& line : gifInfoLines(path))
            printLine(stdout, line);
    }
    return ExitOk;
}

int runFrames(const ZwImage::CommandLine& line)
{
    const QString& input = line.arguments[0];
    const QString& prefix = line.arguments[1];
    if (!QFile::exists(input))
        return fail(noSuchFile(input));
    QString error;
    const int frames = writeGifFrames(input, prefix, error);
    if (frames < 0)
        return fail(error);
    printLine(stdout, QString::number(frames));
    return ExitOk;
}

// Turns the image by `degrees` on a square transparent canvas that holds every turn.
bool rotateImage(clsImageMMX& image, float degrees)
{
    // The side is the diagonal, rounded: a 30 x 40 image gets a 50 x 50 canvas and is placed at
    // 10, 5, so its centre lies on the canvas centre.
    const int side = int(std::lrint(std::sqrt(double(image.Width()) * image.Width() +
                                              double(image.Height()) * image.Height())));
    clsImageMMX canvas;
    if (!canvas.InitializeDIB(side, side))
        return false;
    canvas.setAlpha(true);
    if (!image.Render(0, side / 2 - image.Width() / 2, side / 2 - image.Height() / 2, 0, 0, 0, 0, 0, 0, 100, true,
                      true, &canvas, -1, 0, degrees))
        return false;
    // The image takes the canvas's pixels, so its size becomes side by side.
    image.SwapDIBs(&canvas);
    return true;
}

// The image over its own drop shadow, which falls to the right and below.
bool addShadow(clsImageMMX& image, int blur)
{
    // The shadow object is freed when this returns, either way; on success the image first takes
    // its pixels by the swap.
    const std::unique_ptr<clsImageMMX> shadow(image.CreateDropShadow(blur, 0x404040));
    if (!shadow || !image.Render(0, 0, 0, 0, 0, 0, 0, 0, 0, 100, true, true, shadow.get()))
        return false;
    image.SwapDIBs(shadow.get());
    return true;
}

bool parseSize(const QString& text, int& width, int& height)
{
    // Splits on a lower-case x only: "640x480" gives 640 and 480, while "640X480", "640x" or
    // "0x480" fail.
    const QStringList parts = text.split(QLatin1Char('x'));
    bool okWidth = false, okHeight = false;
    if (parts.size() == 2) {
        width = parts[0].toInt(&okWidth);
        height = parts[1].toInt(&okHeight);
    }
    return okWidth && okHeight && width > 0 && height > 0;
}

// Applies one render step; on failure returns false with a message in error.
bool applyStep(clsImageMMX& image, const QString& step, QString& error)
{
    // For "scale=64x48" the name is "scale" and the value "64x48"; a step without '=' gives itself
    // as name and an empty value.
    const QString name = step.section(QLatin1Char('='), 0, 0);
    const QString value = step.section(QLatin1Char('='), 1);
    bool ok = true;
    int width = 0, height = 0;
    // smooth, nearest and trim are matched as whole steps, so "trim=1" falls through to unknown
    // step.
    if (step == QLatin1String("smooth") || step == QLatin1String("nearest")) {
        image.setHighQualityInterpolation(step == QLatin1String("smooth"));
    } else if (step == QLatin1String("trim")) {
        ok = image.TrimImage(true, 0);
    } else if (name == QLatin1String("scale") || name == QLatin1String("fit")) {
        ok = parseSize(value, width, height);
        // fit passes the size through ScaleImage first; the size test is then repeated before the
        // Resize that scale also does.
        if (ok && name == QLatin1String("fit"))
            image.ScaleImage(width, height, width, height, 1);
        ok = ok && width > 0 && height > 0 && image.Resize(width, height);
    } else if (name == QLatin1String("rotate")) {
        const float degrees = value.toFloat(&ok);
        ok = ok && rotateImage(image, degrees);
    } else if (name == QLatin1String("grey")) {
        const int formula = value.toInt(&ok);
        ok = ok && formula >= 0 && formula <= 7 && image.MakeGrayScale(formula);
    } else if (name == QLatin1String("shadow")) {
        const int blur = value.toInt(&ok);
        ok = ok && blur >= 0 && blur <= 10 && addShadow(image, blur);
    } else {
        error = QStringLiteral("unknown step %1").arg(step);
        return false;
    }
    // Any bad value or library failure gets this one message; only an unknown step name has its
    // own.
    if (!ok)
        error = QStringLiteral("step %1 failed (check its value)").arg(step);
    return ok;
}

// `convert` is `render` without steps.
int runRender(const ZwImage::CommandLine& line)
{
    const QString& input = line.arguments[0];
    const QString& output = line.arguments[1];
    const QStringList steps = line.arguments.mid(2);
    // The writer is found before the input is checked, so an unknown output type is a usage error
    // even when the input does not exist.
    const ImageWriter* writer = writerForFile(output);
    if (!writer)
        return usage(unknownOutputType(output, supportedExtensions()));
    if (!QFile::exists(input))
        return fail(noSuchFile(input));
    clsImageMMX image;
    if (!image.LoadPicFromFile(input))
        return fail(notAnImage(input));
    QString error;
    // Steps run in the order given, and the first failure ends the command before anything is
    // written.
    for (const QString& step : steps)
        if (!applyStep(image, step, error))
            return fail(error);
    if (!writer->write(image, output, error))
        return fail(error);
    return ExitOk;
}

// Options of `barcode`: the bar height (default 20) and the label position
// (default 5, centred below).
int runBarcode(const ZwImage::CommandLine& line)
{
    const QString& text = line.arguments[0];
    const QString& output = line.arguments[1];
    const QStringList options = line.arguments.mid(2);
    constexpr int MaxHeight = 10000, MaxLabel = 6;
    int height = 20, label = 5;
    // Options come as name and value pairs: "--height 30 --label 0" sets both, later pairs
    // override earlier ones, and a name without a value, another name or a value out of range
    // shows the usage text.
    for (qsizetype i = 0; i < options.size(); i += 2) {
        bool ok = i + 1 < options.size();
        const int value = ok ? options[i + 1].toInt(&ok) : 0;
        if (ok && options[i] == QLatin1String("--height") && value > 0 && value <= MaxHeight)
            height = value;
        else if (ok && options[i] == QLatin1String("--label") && value >= 0 && value <= MaxLabel)
            label = value;
        else
            return usage(QStringLiteral("barcode options: --height 1..%1, --label 0..%2").arg(MaxHeight).arg(MaxLabel));
    }
    const ImageWriter* writer = writerForFile(output);
    if (!writer)
        return usage(unknownOutputType(output, supportedExtensions()));
    QString error;
    return writeBarcode(text, output, *writer, height, label, error) ? ExitOk : fail(error);
}

using Handler = int (*)(const ZwImage::CommandLine&);

// convert and render share one handler; the table lets convert take exactly two arguments, so it
// never sees steps.
struct ModuleHandlers {
    using Handler = ::Handler;
    static constexpr Handler info = runInfo;
    static constexpr Handler convert = runRender;
    static constexpr Handler render = runRender;
    static constexpr Handler frames = runFrames;
    static constexpr Handler barcode = runBarcode;
};

constexpr auto Commands = ZwImage::commandTable<ModuleHandlers>();

int usage(const QString& problem)
{
    fail(problem, ExitUsage);
    // The usage text's %1 is filled with the output extensions, as the convert line shows them.
    printLine(stderr, ZwImage::usageText(Commands).arg(supportedExtensions()));
    return ExitUsage;
}

QStringList argumentWords(int argc, char** argv)
{
    QStringList words;
    for (int i = 1; i < argc; ++i)
        words << QString::fromLocal8Bit(argv[i]);
    return words;
}

// Commands that draw no text are served by a core application, which starts
// much faster than a GUI one (that loads a platform plugin and fonts).
bool needsGuiApplication(int argc, char** argv)
{
    // Parsed straight from argv because the kind of application must be chosen before one exists;
    // the line is parsed again from the application's arguments in zwimageRunCommand.
    const ZwImage::CommandLine line = ZwImage::parseCommandLine(Commands, argumentWords(argc, argv));
    const auto* command = ZwImage::findCommand(Commands, line.command);
    return command && command->needsGraphicalHalf;
}

int dispatch(const ZwImage::CommandLine& line)
{
    // Checks run in this order, so an unknown option is reported even when the command is also
    // unknown or its arguments are wrong.
    if (!line.unknownOption.isEmpty())
        return usage(unknownOption(line.unknownOption));
    if (line.command.isEmpty())
        return usage(QStringLiteral("no command given"));
    const auto* command = ZwImage::findCommand(Commands, line.command);
    if (!command)
        return usage(QStringLiteral("unknown command %1").arg(line.command));
    // A command that takes its own options but was preceded by a switch is refused with the same
    // message as a wrong argument count.
    if (line.ownOptionsNotFirst || !command->accepts(line.arguments.size()))
        return usage(QStringLiteral("wrong number of arguments for %1").arg(line.command));
    // The decoder switches are set before the handler, so they hold for its whole run.
    zw::setBridgeDisabled(!line.bridgeEnabled);
    zw::setZlibDisabled(!line.zlibEnabled);
    return command->handler(line);
}

} // namespace

// Sets up the console, creates the one application object that lives for the whole command,
// installs the console prompts and dispatches.
int zwimageRunCommand(int argc, char** argv)
{
    setUp("zwimage");
    std::unique_ptr<QCoreApplication> app;
    if (needsGuiApplication(argc, argv)) {
        // The tool shows no windows, so it never needs a display.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    zw::installPromptService(std::make_shared<ConsolePrompts>());
    // Dispatch parses the application's own argument list, without the program name.
    return dispatch(ZwImage::parseCommandLine(Commands, app->arguments().mid(1)));
}

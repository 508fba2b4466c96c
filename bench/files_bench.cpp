// Folder listings over a generated tree: the recursive listing of 20,000
// files in 200 folders against `find`, and the one-level listing of a folder
// of 5,000 files against `ls -l`. Both sides read the whole answer.
#include "BenchRatio.h"

#include <zeltwerk2010/IXPFiles.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

// 200 folders of 100 files make the 20,000 files of the recursive listing.
constexpr int TreeFolders = 200;
constexpr int FilesPerFolder = 100;
constexpr int FlatFiles = 5000;
constexpr size_t ReadChunk = 65536;

// Points at main's temporary folder while the benchmarks run; treeFolder and flatFolder need it to
// be set.
QTemporaryDir* tree = nullptr;

QString treeFolder() { return tree->path() + QStringLiteral("/tree/"); }
QString flatFolder() { return tree->path() + QStringLiteral("/flat/"); }

void writeFile(const QString& path, int size)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(QByteArray(size, 'x'));
}

void generateTree()
{
    for (int folder = 0; folder < TreeFolders; ++folder) {
        const QString path = treeFolder() + QStringLiteral("d%1/").arg(folder, 3, 10, QLatin1Char('0'));
        QDir().mkpath(path);
        for (int file = 0; file < FilesPerFolder; ++file)
            writeFile(path + QStringLiteral("f%1.dat").arg(file), file);
    }
    QDir().mkpath(flatFolder());
    const char* extensions[] = {"txt", "png", "dat", "pdf", "cpp"};
    for (int file = 0; file < FlatFiles; ++file)
        writeFile(flatFolder() + QStringLiteral("File %1.%2").arg(file).arg(QLatin1String(extensions[file % 5])), file % 4000);
}

// Runs a command and reads all it writes, as a caller of the tool would.
size_t runCommand(const QString& command)
{
    // pclose is the deleter, so the pipe is closed on every return; a failed popen reads as 0
    // bytes.
    const std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(QFile::encodeName(command).constData(), "r"), ::pclose);
    if (!pipe)
        return 0;
    QByteArray output;
    char buffer[ReadChunk];
    size_t read = 0;
    // Reads to the end in 64 KiB chunks and returns the total size, which the benchmarks pass to
    // DoNotOptimize.
    while ((read = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0)
        output.append(buffer, qsizetype(read));
    return size_t(output.size());
}

void BM_xGetAllFiles(benchmark::State& state)
{
    IXPFiles ixp;
    for (auto _ : state) {
        const QVariant files = ixp.xGetAllFiles(treeFolder());
        // DoNotOptimize keeps the listing from being discarded as unused.
        benchmark::DoNotOptimize(files.constData());
    }
}

void BM_find(benchmark::State& state)
{
    const QString command = QStringLiteral("find '%1'").arg(treeFolder());
    for (auto _ : state)
        benchmark::DoNotOptimize(runCommand(command));
}

void BM_GetAllFilesX(benchmark::State& state)
{
    IXPFiles ixp;
    for (auto _ : state) {
        const QStringList files = ixp.GetAllFilesX(flatFolder());
        benchmark::DoNotOptimize(files.constData());
    }
}

void BM_ls(benchmark::State& state)
{
    const QString command = QStringLiteral("ls -l '%1'").arg(flatFolder());
    for (auto _ : state)
        benchmark::DoNotOptimize(runCommand(command));
}

} // namespace

BENCHMARK(BM_xGetAllFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_find)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetAllFilesX)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ls)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    // Set before generating, since generation writes through treeFolder and flatFolder.
    tree = &folder;
    generateTree();
    bench::compare("xGetAllFiles_vs_find", "BM_xGetAllFiles", "BM_find", 3.0);
    bench::compare("GetAllFilesX_vs_ls", "BM_GetAllFilesX", "BM_ls", 3.0);
    const int result = bench::runBenchmarksWithRatios(argc, argv);
    // Cleared before folder, which owns the tree, is destroyed at the end of main.
    tree = nullptr;
    return result;
}

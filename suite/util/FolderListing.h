#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Folder listings of the utility class. Paths use "/" and folder paths end
// with it. Entries whose names cannot stand in a result are skipped: names
// holding the record separator "*", and names that are not valid text in the
// file-name encoding (their path would not name them again).
namespace zw::util {

// Called after each step of a listing to keep the interface responsive.
using Pump = std::function<void()>;

struct FolderLevel {
    QStringList folders;
    QStringList files;
};

// One level of `folder` as sorted records (name*path*icon*attributes*size*date,
// files with "*" and their type description added). Folders are taken when
// their attributes are exactly 16, 17 or 48, or 22 with `showHiddenFolders`;
// files, when `showFiles`, are those with the archive bit or normal alone.
// An empty `folder` names none. Runs under the thread's listing-in-progress flag: once the flag is cleared
// it stops after the current entry and leaves out files not yet described.
FolderLevel listFolderLevel(const QString& folder, bool showHiddenFolders, bool showFiles, const Pump& pump);

// The files of `folder` and of all its subfolders, breadth first, as an array
// whose element 0 is empty; { "" } when the folder does not exist or is not
// named (an empty name). Entries
// whose hidden, system or folder attributes are not all in `attributeMask`
// are left out. Every folder is visited once, however many links lead to it.
// A non-empty `defaultExt` keeps the files whose last three characters equal
// it without regard to case. `visited` receives the folders, start first.
QStringList listFilesRecursively(const QString& folder, quint32 attributeMask, const QString& defaultExt,
                                 QStringList* visited, const Pump& pump);

} // namespace zw::util

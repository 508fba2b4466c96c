#pragma once

#include <zeltwerk2010/Export.h>

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

// Files, folders, registry, settings and system information of the utility
// class. Paths use "/"; folder paths in results end with it. Members report
// failure by their result (empty text or array, false, 0) and raise nothing.
// Arguments the caller reads back are references (pointers when optional),
// also when called by name through the meta-object system.
//
// Folder records are texts of fields separated by "*": display name, full
// path, icon index in the list of GetCurrentSystemHlml, attribute bits, size
// ("#,##0 KB", the low 32 bits of the byte size divided by 1024, rounded),
// date of last change in UTC ("mm/dd/yyyy hh:mm:ss"); file records add "*"
// and the type description. A listing started while another runs on the same
// thread (from an event handler, say) stops the running one, as does the end
// of any object of this class on the thread; a stopped listing returns the
// complete records it has.
class ZW_EXPORT IXPFiles : public QObject {
    Q_OBJECT
    Q_PROPERTY(qint32 OsVersion READ OsVersion)
    Q_PROPERTY(bool IsNT READ IsNT)

public:
    enum DLLRegServiceResults {
        regSuccess = 0,
        regFailLoadLib = 1,
        regFailCreateThread = 2,
        regThreadTimeout = 3,
        regFailEntryPoint = 4, // no such entry point, or it reported a failure
    };
    Q_ENUM(DLLRegServiceResults)

    explicit IXPFiles(QObject* parent = nullptr);
    ~IXPFiles() override;

    // Folders and files

    // One level of sPath: the sorted folder records (attributes exactly 16, 17
    // or 48, or 22 when ShowHidenFolder); with ShowFiles the sorted file
    // records (archive bit, or normal alone) go to StrFiles.
    Q_INVOKABLE QStringList GetAllDirectories(const QString& sPath, QStringList& StrFiles,
                                              bool ShowHidenFolder = false, bool ShowFiles = false);
    Q_INVOKABLE QStringList GetAllFilesX(const QString& sPath);
    // A QStringList whose element 0 is empty and whose other elements are the
    // files of Folder and its subfolders, breadth first; { "" } when Folder is
    // no folder. Entries whose hidden (2), system (4) or folder (16) bits are
    // not all in Attributes are left out. DefaultExt keeps the files whose
    // last three characters equal it. Folders receives the folders visited.
    Q_INVOKABLE QVariant xGetAllFiles(const QString& Folder, QStringList* Folders = nullptr, qint32 Attributes = 55,
                                      const QString& DefaultExt = QString());
    // "name*path/*icon" records separated by "|": the documents folder, the
    // computer, then every mounted volume by its path.
    Q_INVOKABLE QString GetAllDrives();
    // A folder the user picks through the prompt service; empty on cancel.
    Q_INVOKABLE QString GetFolder(qintptr hwnd, const QString& sTitle = QStringLiteral("Select a Directory:"));
    // The path of the shell special folder with that number (0 the desktop).
    Q_INVOKABLE QString GetCurrentDesktopPath(qint32 PID = 0);
    Q_INVOKABLE QString GetSysPath();
    Q_INVOKABLE QString GetTempDir();
    // A new, empty file of a unique name in the temporary folder, readable by
    // its owner only; separators in Prefix are replaced.
    Q_INVOKABLE QString GetTempFile(const QString& Prefix = QString());
    // The whole file, one character per byte (Windows-1252).
    Q_INVOKABLE QString GetStringFromFile(const QString& FileName);
    Q_INVOKABLE QByteArray RBinF(const QString& StrFilename);
    Q_INVOKABLE QString GetFilenameOnly(const QString& sFile);
    Q_INVOKABLE QString ParseName(const QString& strPath);
    // The path itself (this platform has no short names), without leading
    // spaces, when it exists; else empty.
    Q_INVOKABLE QString GetDosFileName(const QString& sFile);
    // The creation time in local time as "dd/mm/yyyy" and "hh:mm:ss.mmm";
    // both texts stay as they are when the file cannot be opened for writing.
    Q_INVOKABLE void zGetFileStampInfo(const QString& FileName, QString& StrDate, QString& StrTime);
    // Sets the access and change times (this platform cannot set the
    // creation time) from local texts of those forms.
    Q_INVOKABLE void zSetFileStampInfo(const QString& FileName, const QString& StrDate, const QString& StrTime);
    // Removes the file: here a file in use can go at once.
    Q_INVOKABLE void zRemoveFileInUsed(const QString& IpFileName);

    // Registry: roots by their numbers (2147483648 the classes root, and so
    // on); key names separated by backslashes.

    // True when the value was read (a 32-bit number as its decimal text);
    // else KeyVal becomes empty.
    Q_INVOKABLE bool GetKeyValue(qint64 KeyRoot, const QString& KeyName, const QString& SubKeyRef, QString& KeyVal);
    Q_INVOKABLE QString pvRegGetKeyValue(qint64 lKeyRoot, const QString& sKeyName, const QString& sValueName);
    Q_INVOKABLE void SetStringValue(qint64 Ipmain, const QString& SubKey, const QString& Entry, const QString& Value);
    Q_INVOKABLE void SetDwordValue(qint64 Ipmain, const QString& SubKey, const QString& Entry, qint32 Value);
    // Deletes the key Key below ClassRoot with its values; a key with
    // subkeys is kept. True when the key was deleted.
    Q_INVOKABLE bool DeleteKey(qint64 ClassRoot, const QString& Key);

    // Connection settings ("MySQL Connection" and "MSSQL Connection" groups,
    // section AppName); Index is compared as text.

    Q_INVOKABLE QString GetLastSetting(const QString& AppName, const QVariant& Index);
    Q_INVOKABLE void SetMySetting(const QString& AppName, const QVariant& Index, const QString& Value);
    Q_INVOKABLE QString fGetMSSQLSetting(const QString& AppName, const QVariant& Index);
    Q_INVOKABLE void fSetMSSQLSetting(const QString& AppName, const QVariant& Index, const QVariant& Value);
    // Values holding ";" or outer spaces stand in braces (ODBC) or double
    // quotes (OLE DB), so they cannot add attributes of their own.
    Q_INVOKABLE QString GetMySQLConnStr(const QString& AppName);
    Q_INVOKABLE QString fGetMSSQLConnStr(const QString& AppName);

    // System information

    Q_INVOKABLE QString Get_UserName();
    Q_INVOKABLE QString GetCommName();
    // The full path of the loaded module with that handle (from dlopen, or
    // its load address); 0 names the program.
    Q_INVOKABLE QString GetModuleName(qintptr hInst = 0);
    // The image list the records' icon indices refer to (read it with
    // zw::ImageList::image, show it with clsDragDrop); 0 off the GUI thread.
    Q_INVOKABLE qintptr GetCurrentSystemHlml();
    // minor + 256 × major version of the kernel; read once per object (a
    // failed read, answering 0, is tried again on the next call).
    qint32 OsVersion();
    bool IsNT() const;
    Q_INVOKABLE bool Online();
    Q_INVOKABLE bool ViaLAN();
    Q_INVOKABLE bool ViaModem();
    Q_INVOKABLE qint16 WinSockError(qint32 lParam);
    Q_INVOKABLE qint16 WinSockEvent(qint32 lParam);
    Q_INVOKABLE QString HostNameToIP(const QString& Hostname);
    // The size in bytes; -1 when the file cannot be read or is 2 GB or larger.
    Q_INVOKABLE qint32 lFileSize(const QString& FileName);
    // Starts the system-information program named in the registry, else one
    // found on the search path.
    Q_INVOKABLE void StartSysInfo();
    // Runs the library's DllRegisterServer (or DllUnregisterServer) on a
    // thread and waits up to 10 seconds: a DLLRegServiceResults value.
    Q_INVOKABLE qint16 DLLRegisterService(const QString& FileLocation, bool Register);
};

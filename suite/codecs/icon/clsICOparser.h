#pragma once

#include <QByteArray>

#include <vector>

class DecodeTarget;
class clsImageMMX;

// Icon and cursor decoder (ICO/CUR files, icon handles).
class clsICOparser {
public:
    // cHost may be null: then the data is only validated and the directory filled.
    bool LoadStream(const QByteArray& inStream, int desiredWidth, int desiredHeight, clsImageMMX* cHost,
                    qint64 streamOffset, qint64 streamLength, int icoBitDepth, qint32 gdiToken);
    bool ConvertstdPicTo32bpp(qintptr handle, clsImageMMX& cHost);

    // Directory of the last load; entries are numbered from 1, other numbers answer 0.
    int IconCount() const { return int(m_entries.size()); }
    int Width(int entry) const;
    int Height(int entry) const;
    int bitDepth(int entry) const;
    bool IsIconPNG(int entry) const;
    int ColorCount(int entry) const;
    qint64 ColorByteOffset(int entry) const;

private:
    static constexpr quint16 PngPlanes = 255;

    struct Entry {
        quint8 width = 0; // 0 means 256
        quint8 height = 0;
        quint16 planes = 1;
        quint16 bitCount = 0;
        quint32 bytesInRes = 0;
        quint32 imageOffset = 0;
        quint32 headerSize = 0; // 4-byte value at the image offset

        int pixelWidth() const { return width ? width : 256; }
        int pixelHeight() const { return height ? height : 256; }
        bool isPng() const { return planes == PngPlanes; }
        qint64 colorBytes() const;
        qint64 maskBytes() const;
        int colorCount() const;
        qint64 colorByteOffset() const;
    };

    const Entry* entryAt(int entry) const;
    bool readDirectory(const QByteArray& data);
    bool readEntryKind(const QByteArray& data, Entry& entry) const;
    int chooseEntry(int cx, int cy, int depth) const;
    bool loadPngEntry(const QByteArray& data, const Entry& entry, clsImageMMX& cHost, qint32 gdiToken) const;
    void loadBitmapEntry(const QByteArray& data, const Entry& entry, DecodeTarget& target) const;
    bool isCursor() const { return m_type == 2; }

    std::vector<Entry> m_entries;
    int m_type = 1;
};

#include <zeltwerk2010/clsGIF.h>

clsGIF::clsGIF(QObject* parent) : QObject(parent) {}
clsGIF::~clsGIF() = default;

bool clsGIF::LoadFromFile(const QString&) { return false; }
bool clsGIF::LoadFromStream(QByteArray&) { return false; }
void clsGIF::pvInitializePreviewBuffers(qint32) {}
void clsGIF::Destroy() {}
void clsGIF::FrameDraw(qint16, qint16, qint16, float, bool) {}
int clsGIF::FrameDelay(qint16) const { return 0; }
int clsGIF::FramesCount() const { return 0; }

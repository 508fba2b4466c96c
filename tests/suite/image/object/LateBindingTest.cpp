/*
 * Checks that the public classes can be driven by name, the way a late-bound client would. Every
 * entry in each class's member table must be a Qt property or a public invokable method declared
 * by that class itself, and the enumerations a client needs must be registered. Two further checks
 * read enum values through QMetaEnum and call DrawText_stdFont through QMetaObject::invokeMethod
 * with a font argument.
 */
#include <zeltwerk2010/ImageTypes.h>
#include <zeltwerk2010/StdFont.h>
#include <zeltwerk2010/clsDIB.h>
#include <zeltwerk2010/clsGIF.h>
#include <zeltwerk2010/clsImageMMX.h>
#include <zeltwerk2010/clsStrAppend.h>

#include <QMetaMethod>
#include <QMetaObject>

#include <gtest/gtest.h>

namespace {

// Whether a member is looked up as a Qt property or as a callable method.
enum class Kind { Property, Method };

// One table entry: the member name as a client spells it, and how it must be reachable.
struct Member {
    const char* name;
    Kind kind;
};

// Short aliases that keep the tables below readable.
constexpr Kind P = Kind::Property;
constexpr Kind M = Kind::Method;

// The member tables of the public classes, in their interface order.
// Properties with arguments, and write-only ones, are methods here.
const Member imageMembers[] = {
    {"Alpha", P}, {"HighQualityInterpolation", P}, {"ImageType", P}, {"ManageOwnDC", P},
    {"isAlphaBlendFriendly", P}, {"isGDIplusEnabled", P}, {"gdiToken", P}, {"Tag", P}, {"KeepGDIplusActive", P},
    {"Width", P}, {"Height", P}, {"BitsPointer", P}, {"scanWidth", P}, {"handle", P}, {"PicHandle", P},
    {"isZlibEnabled", P}, {"LoadPicFromFile", M}, {"LoadPicFromStream", M}, {"LoadPicFromResource", M},
    {"LoadStdPicture", M}, {"LoadPicByHandle", M}, {"Picture", P}, {"LoadPicFromClipBoard", M},
    {"LoadPicFromOrignalFormat", M}, {"ScaleImage", M}, {"GetPixel", M}, {"GetDIBbits", M}, {"SetPixel", M},
    {"SetDIBbits", M}, {"GetAlphaMask", M}, {"CreateRegion", M}, {"CopyImageTo", M}, {"GetOrginalFormat", M},
    {"LoadDIBinDC", M}, {"InitializeDIB", M}, {"DestroyDIB", M}, {"EraseDIB", M}, {"DrawText_stdFont", M},
    {"DrawText_hFont", M}, {"Render", M}, {"SaveToFile", M}, {"SaveToFile_PNG", M}, {"SaveToFile_JPG", M},
    {"SaveToFile_TGA", M}, {"SaveToStream", M}, {"SaveToStream_PNG", M}, {"SaveToStream_JPG", M},
    {"SaveToStream_TGA", M}, {"PngPropertySet", M}, {"PngPropertyGet", M}, {"Resize", M}, {"TrimImage", M},
    {"TileImage", M}, {"SourceIconSizes", M}, {"CreateCheckerBoard", M}, {"MakeGrayScale", M},
    {"MakeImageInverse", M}, {"MakeTransparent", M}, {"MirrorImage", M}, {"CreateDropShadow", M},
    {"RenderDropShadow_JIT", M}, {"MakeLighterDarker", M}, {"CreateGDIplusToken", M}, {"DestroyGDIplusToken", M},
    {"BlendToColor", M}, {"GetDroppedFileNames", M}, {"GetPastedFileNames", M}, {"SwapDIBs", M}, {"HaveGif", P},
    {"SetAlpha", M}, {"FrameDelay", P}, {"HavePicture", P}, {"CreateFromPicture", M}, {"CurrentGif", P},
    {"HaveCache", P}, {"AlphaPaintPicture", M}, {"GifCount", P}, {"GifBackColor", M}, {"ClearUp", M},
    {"SetColourTransparent", M}, {"DataStream", P}, {"OutputStream", M},
};

// Members of clsGIF; by the rule above, the entries listed as methods are ones that take arguments
// or are write-only.
const Member gifMembers[] = {
    {"LoadFromFile", M}, {"pvInitializePreviewBuffers", M}, {"LoadFromStream", M}, {"Destroy", M},
    {"FrameObject", P}, {"FrameDraw", M}, {"FrameMask", M}, {"AnimationLoops", P}, {"ScreenWidth", P},
    {"ScreenHeight", P}, {"ScreenBackgroundColorIndex", P}, {"ScreenPixelAspectRatio", P},
    {"lpGlobalPalette", P}, {"GlobalPaletteRGBEntry", M}, {"GlobalPaletteExists", P}, {"GlobalPaletteSorted", P},
    {"GlobalPaletteEntries", P}, {"FramesCount", P}, {"FrameDelay", M}, {"FrameInterlaced", M}, {"FrameLeft", M},
    {"FrameTop", M}, {"FrameWidth", M}, {"FrameHeight", M}, {"FrameDisposalMethod", M},
    {"FrameUseTransparentColor", M}, {"FrameTransparentColorIndex", M}, {"FrameUserInput", M},
    {"lpLocalPalette", M}, {"LocalPaletteRGBEntry", M}, {"LocalPaletteUsed", M}, {"LocalPaletteSorted", M},
    {"LocalPaletteEntries", M},
};

// Members of clsDIB: the operations are callable, and the handle, pointer and size readers are
// properties.
const Member dibMembers[] = {
    {"Create", M}, {"Destroy", M}, {"LoadBlt", M}, {"Stretch", M}, {"Cls", M}, {"SetPalette", M},
    {"GetPalette", M}, {"hDC", P}, {"hDIb", P}, {"lpBits", P}, {"Width", P}, {"Height", P}, {"Bpp", P},
    {"BytesPerScanLine", P}, {"Size", P},
};

// Members of clsStrAppend.
const Member stringBuilderMembers[] = {
    {"Append", M}, {"BufferPages", P}, {"BufferPageSize", P}, {"Flush", M}, {"ReleaseMemory", M},
    {"Value", P}, {"Length", P},
};

bool hasInvokable(const QMetaObject& meta, const char* name)
{
    // Starting at methodOffset skips methods inherited from QObject, such as deleteLater, so
    // inherited slots cannot satisfy the check.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        // Matches on the name alone, so any public overload counts; signals are excluded.
        if (method.name() == name && method.access() == QMetaMethod::Public
            && method.methodType() != QMetaMethod::Signal)
            return true;
    }
    return false;
}

// N is deduced from the array, so each table is walked in full without a separate count.
template <size_t N>
void expectReachable(const QMetaObject& meta, const Member (&members)[N])
{
    for (const Member& member : members) {
        // indexOfProperty returns -1 for a missing name, and inherited properties such as
        // objectName sit below propertyOffset, so both cases fail the comparison.
        if (member.kind == Kind::Property)
            EXPECT_GE(meta.indexOfProperty(member.name), meta.propertyOffset())
                << meta.className() << "." << member.name << " is no property";
        else
            EXPECT_TRUE(hasInvokable(meta, member.name)) << meta.className() << "." << member.name
                                                         << " cannot be called by name";
    }
}

} // namespace

TEST(LateBinding, EveryPublicMemberIsReachableByName)
{
    expectReachable(clsImageMMX::staticMetaObject, imageMembers);
    expectReachable(clsGIF::staticMetaObject, gifMembers);
    expectReachable(clsDIB::staticMetaObject, dibMembers);
    expectReachable(clsStrAppend::staticMetaObject, stringBuilderMembers);

    // Each entry pairs the meta-object that must register an enumeration with the enumeration's
    // name; the free enumerations belong to namespace zw's meta-object.
    const struct {
        const QMetaObject& meta;
        const char* name;
    } enumerations[] = {
        {zw::staticMetaObject, "eImageFormat"},        {zw::staticMetaObject, "eScaleOptions"},
        {zw::staticMetaObject, "eTrimOptions"},        {zw::staticMetaObject, "eGrayScaleFormulas"},
        {zw::staticMetaObject, "eRegionStyles"},       {zw::staticMetaObject, "eTextAlignment"},
        {zw::staticMetaObject, "ePngProperties"},      {zw::staticMetaObject, "eFilterMethods"},
        {zw::staticMetaObject, "eConstants"},          {clsGIF::staticMetaObject, "GIFDisposalMethod"},
        {clsDIB::staticMetaObject, "dibBPPCts"},
    };
    for (const auto& e : enumerations)
        EXPECT_GE(e.meta.indexOfEnumerator(e.name), 0) << e.name << " is not exposed";
    // Reads constant values through the registered enumerations; keyToValue gives -1 for an
    // unknown key, so a missing key fails as well as a renumbered one.
    const QMetaEnum constants = zw::staticMetaObject.enumerator(zw::staticMetaObject.indexOfEnumerator("eConstants"));
    EXPECT_EQ(constants.keyToValue("TRUE_COLOR"), -16777216);
    const QMetaEnum alignment =
        zw::staticMetaObject.enumerator(zw::staticMetaObject.indexOfEnumerator("eTextAlignment"));
    EXPECT_EQ(alignment.keyToValue("TA_CENTER"), 6);
}

// Called by name as a late-bound client would, text lands in the image.
TEST(LateBinding, DrawTextStdFontByName)
{
    // The image starts with no buffer; the Width check below shows that drawing the text gave it
    // one.
    clsImageMMX image;
    zw::StdFont font;
    font.Name = QStringLiteral("DejaVu Sans");
    font.Size = 12;
    bool drawn = false;
    // invokeMethod returns false when no method of that name accepts these argument types, so this
    // also checks that the StdFont form can be called by name.
    ASSERT_TRUE(QMetaObject::invokeMethod(&image, "DrawText_stdFont", Q_RETURN_ARG(bool, drawn),
                                          Q_ARG(zw::StdFont, font), Q_ARG(QString, QStringLiteral("late"))));
    EXPECT_TRUE(drawn);
    EXPECT_GT(image.Width(), 0);

    clsGIF gif;
    // A fresh clsGIF exposes a non-null frame bitmap through its FrameObject property, converted
    // back from QVariant to clsDIB*.
    EXPECT_TRUE(gif.property("FrameObject").value<clsDIB*>() != nullptr);
}

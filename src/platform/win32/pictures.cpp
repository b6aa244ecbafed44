#include "platform/win32/pictures.h"

// GDI+ decodes the PNG resources and scales them with their transparency.
#include <algorithm>
using std::max;
using std::min;
// clang-format off
#include <objidl.h>
#include <gdiplus.h>
// clang-format on
#include <shlwapi.h>

#include <memory>
#include <mutex>
#include <string>

namespace quillon::platform::win32 {

namespace {

struct PictureResource {
    std::string_view path;
    int id;
};

// The generated list of the compiled-in pictures: {":/icons/small_ok.svg", 101}, ...
constexpr PictureResource kPictures[] = {
#include "quillon_pictures.inc"
};

int ResourceIdOf(std::string_view path) {
    for (const PictureResource& picture : kPictures) {
        if (picture.path == path) {
            return picture.id;
        }
    }
    return 0;
}

// GDI+ is started once for the program and stays until its end.
bool StartGdiPlus() {
    static std::once_flag once;
    static bool started = false;
    std::call_once(once, [] {
        Gdiplus::GdiplusStartupInput input;
        ULONG_PTR token = 0;
        started = Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok;
    });
    return started;
}

struct StreamRelease {
    void operator()(IStream* stream) const { stream->Release(); }
};

std::unique_ptr<Gdiplus::Bitmap> LoadBitmap(std::string_view path) {
    const int id = ResourceIdOf(path);
    if (id == 0 || !StartGdiPlus()) {
        return nullptr;
    }
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10));  // RT_RCDATA
    HGLOBAL loaded = found != nullptr ? LoadResource(module, found) : nullptr;
    const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (bytes == nullptr) {
        return nullptr;
    }
    std::unique_ptr<IStream, StreamRelease> stream(SHCreateMemStream(
        static_cast<const BYTE*>(bytes), static_cast<UINT>(SizeofResource(module, found))));
    if (!stream) {
        return nullptr;
    }
    auto bitmap = std::make_unique<Gdiplus::Bitmap>(stream.get());
    if (bitmap->GetLastStatus() != Gdiplus::Ok) {
        return nullptr;
    }
    return bitmap;
}

}  // namespace

HICON LoadPictureIcon(std::string_view path, int side) {
    const auto bitmap = LoadBitmap(path);
    if (!bitmap) {
        return nullptr;
    }
    Gdiplus::Bitmap scaled(side, side, PixelFormat32bppARGB);
    {
        Gdiplus::Graphics graphics(&scaled);
        graphics.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
        graphics.DrawImage(bitmap.get(), 0, 0, side, side);
    }
    HICON icon = nullptr;
    return scaled.GetHICON(&icon) == Gdiplus::Ok ? icon : nullptr;
}

void DrawPicture(HDC dc, const RECT& rect, std::string_view path) {
    const auto bitmap = LoadBitmap(path);
    if (!bitmap) {
        return;
    }
    Gdiplus::Graphics graphics(dc);
    graphics.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
    graphics.DrawImage(bitmap.get(), static_cast<INT>(rect.left), static_cast<INT>(rect.top),
                       static_cast<INT>(rect.right - rect.left),
                       static_cast<INT>(rect.bottom - rect.top));
}

void DestroyPicture(ControlKind kind, HANDLE picture) {
    if (picture != nullptr && (kind == ControlKind::IconButton || kind == ControlKind::Radio)) {
        DestroyIcon(static_cast<HICON>(picture));
    }
}

}  // namespace quillon::platform::win32

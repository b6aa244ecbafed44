#pragma once

#include "platform/win32/win32_api.h"

#include "platform/core/placed_window.h"

namespace quillon::platform::win32 {

// A top-level window as the placement rules see it: the position and size of its client area,
// in the dialog units of its font, as the Qt build keeps them.
class Win32PlacedWindow final : public PlacedWindow {
public:
    explicit Win32PlacedWindow(HWND window) : window_(window) {}

    bool IsMaximized() const override;
    bool IsMinimized() const override;
    bool IsResizable() const override;
    int X() const override;
    int Y() const override;
    int Width() const override;
    int Height() const override;
    void SetX(int x) override;
    void SetY(int y) override;
    void SetWidth(int width) override;
    void SetHeight(int height) override;
    void Maximize() override;
    void ShowNormal() override;

private:
    RECT ClientOnScreen() const;
    // Gives the client area this rectangle (screen pixels), the frame around it.
    void PlaceClient(RECT client);
    int ToPixelsX(int units) const;
    int ToPixelsY(int units) const;
    int ToUnitsX(int pixels) const;
    int ToUnitsY(int pixels) const;

    HWND window_;
};

}  // namespace quillon::platform::win32

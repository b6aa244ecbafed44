/*
 * Reads and sets a window's client area on screen in dialog units, converting through the base
 * units MapDialogRect gives for that window. Each setter reads the present client rectangle,
 * changes one edge or shifts it, and widens it back to a frame with the window's own styles before
 * moving the window.
 */
#include "platform/win32/win32_placed_window.h"

#include <algorithm>

namespace quillon::platform::win32 {

namespace {

RECT BaseUnits(HWND window) {
    // 4 by 8 dialog units map to the pixels of one average character; clamping to 1 keeps the
    // ToUnits divisions from dividing by zero.
    RECT base{0, 0, 4, 8};
    MapDialogRect(window, &base);
    base.right = std::max(1L, base.right);
    base.bottom = std::max(1L, base.bottom);
    return base;
}

}  // namespace

bool Win32PlacedWindow::IsMaximized() const {
    return IsZoomed(window_) != FALSE;
}

bool Win32PlacedWindow::IsMinimized() const {
    return IsIconic(window_) != FALSE;
}

bool Win32PlacedWindow::IsResizable() const {
    return (GetWindowLongPtrW(window_, GWL_STYLE) & WS_THICKFRAME) != 0;
}

int Win32PlacedWindow::ToPixelsX(int units) const {
    // MulDiv rounds: with 7 pixels per 4 units, 100 units give 175 pixels.
    return MulDiv(units, BaseUnits(window_).right, 4);
}
int Win32PlacedWindow::ToPixelsY(int units) const {
    return MulDiv(units, BaseUnits(window_).bottom, 8);
}
int Win32PlacedWindow::ToUnitsX(int pixels) const {
    // With the same base, 175 pixels give 100 units back.
    return MulDiv(pixels, 4, BaseUnits(window_).right);
}
int Win32PlacedWindow::ToUnitsY(int pixels) const {
    return MulDiv(pixels, 8, BaseUnits(window_).bottom);
}

RECT Win32PlacedWindow::ClientOnScreen() const {
    RECT client{};
    GetClientRect(window_, &client);
    MapWindowPoints(window_, nullptr, reinterpret_cast<POINT*>(&client), 2);
    return client;
}

void Win32PlacedWindow::PlaceClient(RECT client) {
    // No menu is assumed; the frame grows out of the client by the window's style and extended
    // style.
    RECT frame = client;
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_EXSTYLE)));
    SetWindowPos(window_, nullptr, frame.left, frame.top, frame.right - frame.left,
                 frame.bottom - frame.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

int Win32PlacedWindow::X() const {
    return ToUnitsX(ClientOnScreen().left);
}
int Win32PlacedWindow::Y() const {
    return ToUnitsY(ClientOnScreen().top);
}
int Win32PlacedWindow::Width() const {
    const RECT client = ClientOnScreen();
    return ToUnitsX(client.right - client.left);
}
int Win32PlacedWindow::Height() const {
    const RECT client = ClientOnScreen();
    return ToUnitsY(client.bottom - client.top);
}

void Win32PlacedWindow::SetX(int x) {
    RECT client = ClientOnScreen();
    // The client keeps its size and moves so that its left edge lands on the converted x.
    OffsetRect(&client, ToPixelsX(x) - client.left, 0);
    PlaceClient(client);
}
void Win32PlacedWindow::SetY(int y) {
    RECT client = ClientOnScreen();
    OffsetRect(&client, 0, ToPixelsY(y) - client.top);
    PlaceClient(client);
}
void Win32PlacedWindow::SetWidth(int width) {
    RECT client = ClientOnScreen();
    client.right = client.left + ToPixelsX(width);
    PlaceClient(client);
}
void Win32PlacedWindow::SetHeight(int height) {
    RECT client = ClientOnScreen();
    client.bottom = client.top + ToPixelsY(height);
    PlaceClient(client);
}

void Win32PlacedWindow::Maximize() {
    ShowWindow(window_, SW_MAXIMIZE);
}
void Win32PlacedWindow::ShowNormal() {
    ShowWindow(window_, SW_SHOWNORMAL);
}

}  // namespace quillon::platform::win32

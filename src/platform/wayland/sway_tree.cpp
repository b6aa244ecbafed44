/*
 * Reads the JSON that sway's IPC sends back (the window tree, window and binding events, the
 * configuration and command results) with Qt's JSON classes. Each function parses its text on its
 * own; malformed input never throws. It gives an empty list, nullopt, an empty string or false,
 * because QJsonValue conversions of missing or mistyped fields fall back to 0, false or empty
 * values.
 */
#include "platform/wayland/sway_tree.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace quillon::platform::wayland {
namespace {

QJsonDocument Parse(std::string_view json) {
    // fromRawData wraps the view's bytes without copying them; they are read only while fromJson
    // runs.
    return QJsonDocument::fromJson(
        QByteArray::fromRawData(json.data(), static_cast<qsizetype>(json.size())));
}

// A field that is absent becomes 0, an empty title or false; width and height come from
// window_rect, the content area.
SwayWindow WindowOf(const QJsonObject& node) {
    const QJsonObject content = node.value(QLatin1String("window_rect")).toObject();
    return {node.value(QLatin1String("id")).toInteger(),
            node.value(QLatin1String("pid")).toInteger(),
            node.value(QLatin1String("name")).toString().toStdString(),
            node.value(QLatin1String("focused")).toBool(),
            content.value(QLatin1String("width")).toInt(),
            content.value(QLatin1String("height")).toInt()};
}

// Application windows are the nodes with a client behind them: those that carry a pid.
void CollectWindows(const QJsonObject& node, std::vector<SwayWindow>& windows) {
    if (node.contains(QLatin1String("pid"))) {
        windows.push_back(WindowOf(node));
    }
    // The children are walked even below a node that has a pid, and both tiled and floating lists
    // are followed, so every window at any depth is found.
    for (const char* children : {"nodes", "floating_nodes"}) {
        for (const QJsonValue& child : node.value(QLatin1String(children)).toArray()) {
            CollectWindows(child.toObject(), windows);
        }
    }
}

}  // namespace

std::vector<SwayWindow> WindowsOfTree(std::string_view json) {
    std::vector<SwayWindow> windows;
    const QJsonDocument document = Parse(json);
    if (document.isObject()) {
        CollectWindows(document.object(), windows);
    }
    return windows;
}

std::optional<SwayWindowEvent> ParseWindowEvent(std::string_view json) {
    // A payload that is not a JSON object gives an empty object, which then fails the check on
    // "change".
    const QJsonObject event = Parse(json).object();
    const QJsonValue container = event.value(QLatin1String("container"));
    if (!event.value(QLatin1String("change")).isString() || !container.isObject()) {
        return std::nullopt;
    }
    return SwayWindowEvent{event.value(QLatin1String("change")).toString().toStdString(),
                           WindowOf(container.toObject())};
}

std::optional<SwayBindingEvent> ParseBindingEvent(std::string_view json) {
    const QJsonObject event = Parse(json).object();
    const QJsonObject binding = event.value(QLatin1String("binding")).toObject();
    // Only "run" events name a command that was executed; any other change, or a binding without a
    // string command, is dropped.
    if (event.value(QLatin1String("change")).toString() != QLatin1String("run") ||
        !binding.value(QLatin1String("command")).isString()) {
        return std::nullopt;
    }
    SwayBindingEvent result{binding.value(QLatin1String("command")).toString().toStdString(),
                            {},
                            binding.value(QLatin1String("symbol")).toString().toStdString()};
    // An entry of event_state_mask that is not a string becomes an empty name, which
    // CombinationOfSwayBinding then treats as unknown.
    for (const QJsonValue& name : binding.value(QLatin1String("event_state_mask")).toArray()) {
        result.modifiers.push_back(name.toString().toStdString());
    }
    return result;
}

std::string ConfigTextOf(std::string_view json) {
    // An empty string when the reply is not an object or has no string "config".
    return Parse(json).object().value(QLatin1String("config")).toString().toStdString();
}

bool CommandsSucceeded(std::string_view json) {
    const QJsonDocument document = Parse(json);
    // An empty array counts as failure, so a reply that reports no commands never passes.
    if (!document.isArray() || document.array().isEmpty()) {
        return false;
    }
    for (const QJsonValue& result : document.array()) {
        // An entry without a true "success" fails the whole reply;
        // [{"success":true},{"success":false}] gives false.
        if (!result.toObject().value(QLatin1String("success")).toBool()) {
            return false;
        }
    }
    return true;
}

}  // namespace quillon::platform::wayland

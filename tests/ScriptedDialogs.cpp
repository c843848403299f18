/*
 * Answers each dialog call from queues the test fills and records the call.
 */
#include "ScriptedDialogs.h"

MsgResult ScriptedDialogs::MsgBox(const MsgBoxRequest& request) {
    // Used when the script has run out.
    MsgResult answer = DefaultAnswer(request);
    if (!answers.empty()) {
        answer = answers.front();
        answers.erase(answers.begin());
    }
    shown.push_back({request, answer});
    return answer;
}

void ScriptedDialogs::Popup(const QString& message, long milliseconds) {
    popupAt = std::chrono::steady_clock::now();
    popups.emplace_back(message, milliseconds);
}

// An exhausted script gives the same result as a scripted nullopt; the call is counted either way.
std::optional<QColor> ScriptedDialogs::ChooseColor() {
    ++colorDialogs;
    if (colors.empty()) return std::nullopt;
    auto c = colors.front();
    colors.erase(colors.begin());
    return c;
}

void ScriptedDialogs::ShowPreview() {
    ++previews;
    if (onPreview) onPreview();
}

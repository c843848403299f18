#pragma once
// The dialog service of the tests, the fuzzer and the benchmarks: it answers from a script and
// records what was asked, so nothing blocks on a user.
#include "Dialogs.h"

#include <chrono>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class ScriptedDialogs : public DialogService {
public:
    struct Shown {
        MsgBoxRequest request;
        MsgResult answer;
    };
    std::vector<Shown> shown;
    std::vector<std::pair<QString, long>> popups;
    // When the last popup was asked for: the moment it would appear.
    std::chrono::steady_clock::time_point popupAt;
    std::vector<MsgResult> answers; // consumed from the front; empty means the default button
    std::vector<std::optional<QColor>> colors;
    int colorDialogs = 0;
    int previews = 0;
    // Run by ShowPreview, while the preview would be open: a test opens the real one there.
    std::function<void()> onPreview;

    MsgResult MsgBox(const MsgBoxRequest& request) override;
    void Popup(const QString& message, long milliseconds) override;
    std::optional<QColor> ChooseColor() override;
    void ShowPreview() override;

    QString LastText() const { return shown.empty() ? QString() : shown.back().request.text; }
};

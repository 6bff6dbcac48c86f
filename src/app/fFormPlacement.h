#pragma once
// Windows remember where they were: forms call RestorePlacement when they are shown and SavePlacement
// when they close. The placement is kept in the preferences' store under the form's object name.
// Every modal dialog runs through ExecModal, which does both and is the one place tests drive them.

#include "app/cFormPlacement.h"

#include <functional>

class QDialog;
class QWidget;

// Runs `form` modally with its placement restored before and stored after; mrOK when it was accepted.
int ExecModal(QDialog& form);
// Runs `form` modally through the test hook, without placement (message boxes); the result of its exec.
int RunModal(QDialog& form);
// Called with each dialog ExecModal runs, once its event loop has started; whatever the hook leaves open
// is cancelled afterwards. Tests drive modal dialogs through it; an empty hook ends that.
using TModalHook = std::function<void(QDialog&)>;
void SetModalHook(TModalHook hook);

void RestorePlacement(QWidget* form);
void SavePlacement(QWidget* form);
// Centres `form` over `owner`, kept on the screen; without an owner, on the screen.
void CenterOver(QWidget* form, QWidget* owner = nullptr);

// Desktop services that record what the window asked for, for headless tests.
#pragma once

#include "app/core/Platform.h"
#include "app/platform/QtHttp.h"

#include <QStringList>

#include <deque>
#include <functional>

namespace qv::test {

class TFakeMessageBoxes final : public IMessageBoxes {
 public:
  QStringList Shown;                 // "E:", "I:" or "Q:" + text
  std::deque<TMsgResult> Answers;    // answers to questions, Yes when none left
  std::function<void()> WhileShown;  // called as a box is shown, to look at the window then
  void Error(const QString& text) override { Show(QStringLiteral("E:") + text); }
  void Information(const QString& text) override { Show(QStringLiteral("I:") + text); }
  TMsgResult Question(const QString& text) override {
    Show(QStringLiteral("Q:") + text);
    if (Answers.empty()) return TMsgResult::Yes;
    const TMsgResult r = Answers.front();
    Answers.pop_front();
    return r;
  }

 private:
  void Show(const QString& box) {
    Shown.append(box);
    if (WhileShown) WhileShown();
  }
};

class TFakeFolders final : public IFolders {
 public:
  QString Roaming, Home, Program;
  QString RoamingAppData() override { return Roaming; }
  QString HomeFolder() override { return Home; }
  QString ProgramFolder() override { return Program; }
};

class TFakeFileDialogs final : public IFileDialogs {
 public:
  std::optional<QString> NextOpen, NextSave;  // the user's choice; nullopt = cancel
  TFileDialogOptions LastOptions;
  std::optional<QString> OpenFile(const TFileDialogOptions& o) override { LastOptions = o; return NextOpen; }
  std::optional<QString> SaveFile(const TFileDialogOptions& o) override { LastOptions = o; return NextSave; }
};

class TFakeShell final : public IShell {
 public:
  QStringList Opened;
  bool OpenDocument(const QString& pathOrUrl) override { Opened.append(pathOrUrl); return true; }
};

struct TFakePlatform {
  TFakeMessageBoxes Msg;
  TFakeFolders Folders;
  TFakeFileDialogs Dialogs;
  TFakeShell Shell;
  TQtHttp Http;  // the real client: it sends nothing unless a test gives it an address
  TPlatform Services() { return TPlatform{Msg, Folders, Dialogs, Shell, Http}; }
};

}  // namespace qv::test

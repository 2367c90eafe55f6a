// The desktop services of the application on Qt: folders, message boxes, file
// dialogs and the shell.
#pragma once

#include "app/core/Platform.h"
#include "app/platform/QtHttp.h"

namespace qv {

class TQtMessageBoxes final : public IMessageBoxes {
 public:
  void Error(const QString& text) override;
  void Information(const QString& text) override;
  TMsgResult Question(const QString& text) override;
};

class TQtFolders final : public IFolders {
 public:
  QString RoamingAppData() override;
  QString HomeFolder() override;
  QString ProgramFolder() override;
};

class TQtFileDialogs final : public IFileDialogs {
 public:
  std::optional<QString> OpenFile(const TFileDialogOptions& options) override;
  std::optional<QString> SaveFile(const TFileDialogOptions& options) override;
};

class TQtShell final : public IShell {
 public:
  bool OpenDocument(const QString& pathOrUrl) override;
};

// Owns one of each and hands them out as a TPlatform.
class TQtPlatform {
 public:
  TPlatform Services() { return TPlatform{Msg, Folders, Dialogs, Shell, Http}; }

 private:
  TQtMessageBoxes Msg;
  TQtFolders Folders;
  TQtFileDialogs Dialogs;
  TQtShell Shell;
  TQtHttp Http;
};

// "A|*.a|B|*.b" -> "A (*.a);;B (*.b)".
QString QtFilterFromPairs(const QString& filter);

// Message texts may hold CR next to LF; a plain-text box shows one line break for each pair.
QString PlainLineBreaks(const QString& text);

}  // namespace qv

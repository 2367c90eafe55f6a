// What the application asks of the desktop, behind small interfaces so that the
// logic runs headless in tests. The Qt implementations live in app/platform.
#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace qv {

enum class TMsgResult { Yes, No, Ok, Closed };

// Message boxes show plain text only.
class IMessageBoxes {
 public:
  virtual ~IMessageBoxes() = default;
  virtual void Error(const QString& text) = 0;
  virtual void Information(const QString& text) = 0;
  // A confirmation with Yes and No buttons.
  virtual TMsgResult Question(const QString& text) = 0;
};

class IFolders {
 public:
  virtual ~IFolders() = default;
  // The user's settings folder ($XDG_CONFIG_HOME, else ~/.config); empty when unknown.
  virtual QString RoamingAppData() = 0;
  // The home folder from the user database, for when the environment gives none.
  virtual QString HomeFolder() = 0;
  // The folder holding the program.
  virtual QString ProgramFolder() = 0;
};

// Filters are written "Description|pattern|Description|pattern".
struct TFileDialogOptions {
  QString Title;
  QString Filter;
  QString DefaultExt;
  QString InitialDir;
  QString FileName;
};

class IFileDialogs {
 public:
  virtual ~IFileDialogs() = default;
  virtual std::optional<QString> OpenFile(const TFileDialogOptions& options) = 0;
  // Never asks about overwriting: the caller does.
  virtual std::optional<QString> SaveFile(const TFileDialogOptions& options) = 0;
};

class IShell {
 public:
  virtual ~IShell() = default;
  // Opens a file or a web address with the desktop's default program.
  virtual bool OpenDocument(const QString& pathOrUrl) = 0;
};

struct THttpReply {
  bool Ok = false;  // a 2xx answer arrived in time
  QString Body;     // the answer as UTF-8 text
  QString Error;    // why not, when not Ok
};

class IHttp {
 public:
  virtual ~IHttp() = default;
  // Sends a GET and returns at once; `done` runs later on this thread, once.
  // Only http and https addresses are asked; a slower or longer answer fails.
  virtual void Get(const QString& url, int timeoutMs, qint64 maxBytes,
                   std::function<void(const THttpReply&)> done) = 0;
};

struct TPlatform {
  IMessageBoxes& Msg;
  IFolders& Folders;
  IFileDialogs& Dialogs;
  IShell& Shell;
  IHttp& Http;
};

}  // namespace qv

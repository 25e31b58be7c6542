/*
 * Turns panel requests into Qt dialogs and hands each result back through a completion. The panel
 * objects at the top fill a pf::PanelRequest, wrap the caller's completion so that their own state
 * is updated first, and pass it to pf::Panels::run. The presenter installed at the bottom receives
 * such requests, moves them to the application's thread and picks a dialog by kind. Each dialog is
 * opened without blocking, so results come later, from its finished signal by way of
 * answer_when_finished. File panels share one remembered folder. install_panel_presenter has to be
 * called, with a QApplication alive, before a panel can show.
 */
#include "platform/appkit/Panels.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMetaObject>
#include <QMimeDatabase>
#include <QPageSize>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QThread>
#include <QTimer>

#include <cmath>
#include <utility>

#include "platform/appkit/LineEdit.h"
#include "platform/appkit/PrintSetup.h"
#include "platform/appkit/Window.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Panels.h"
#include "platform/foundation/StandardPaths.h"

namespace platform::appkit {

// ---- The panel objects --------------------------------------------------------------------------

void SavePanel::begin_sheet_modal_for_window(const Window* window,
                                             std::function<void(int)> completion) {
  pf::PanelRequest request;
  request.kind = pf::PanelKind::Save;
  request.window = window;
  request.name_field = name_;
  request.allowed_file_types = types_;
  request.directory = directory_;
  // Holding self keeps this panel alive until the dialog is answered, even when the caller has let
  // go of it.
  request.completion = [self = shared_from_this(),
                        completion = std::move(completion)](const pf::PanelResponse& response) {
    const bool ok = response.ok && !response.paths.empty();
    // Stored before the completion runs, so the completion can already read the new URL. A
    // cancelled panel clears the URL of an earlier run.
    self->url_ = ok ? std::optional<std::string>(response.paths.front()) : std::nullopt;
    if (completion) completion(ok ? kOKButton : kCancelButton);
  };
  pf::Panels::run(std::move(request));
}

// Starts with the paper size a default PrintInfo has, so a PDFInfo has a size before a panel or
// the caller sets one.
PDFInfo::PDFInfo() : paper_size_(pf::PrintInfo().settings().paper_size) {}

// The stored size stays upright and the orientation is kept apart from it: 595 × 842 set to
// landscape answers 842 × 595 here, while paper_size() still answers 595 × 842.
Size PDFInfo::oriented_paper_size() const {
  if (orientation_ == pf::PrintInfo::Orientation::Landscape)
    return Size{paper_size_.height, paper_size_.width};
  return paper_size_;
}

// The info must not be null: it is read here for the controls asked for and written when the
// dialog is accepted. Cancelling leaves it as it was.
void PDFPanel::begin_sheet_with_pdf_info(const std::shared_ptr<PDFInfo>& info, const Window* window,
                                         std::function<void(int)> completion) {
  pf::PanelRequest request;
  request.kind = pf::PanelKind::PDF;
  request.window = window;
  request.name_field = name_;
  request.allowed_file_types = {"pdf"};
  // A value left unset here means no control in the dialog, and so no value in the response: the
  // info then keeps its own.
  if (options_ & kShowsPaperSize) request.paper_size = info->paper_size();
  // Travels as a plain number that has to be 1 for landscape: the dialog's orientation box and the
  // completion below both test for 1 and take anything else as portrait.
  if (options_ & kShowsOrientation) request.orientation = static_cast<int>(info->orientation());
  request.completion = [info,
                        completion = std::move(completion)](const pf::PanelResponse& response) {
    const bool ok = response.ok && !response.paths.empty();
    if (ok) {
      info->set_url(response.paths.front());
      if (response.paper_size) info->set_paper_size(*response.paper_size);
      if (response.orientation)
        info->set_orientation(*response.orientation == 1 ? pf::PrintInfo::Orientation::Landscape
                                                         : pf::PrintInfo::Orientation::Portrait);
    }
    if (completion) completion(ok ? kOKButton : kCancelButton);
  };
  pf::Panels::run(std::move(request));
}

// The completion gets the settings the user accepted, or null when the dialog was cancelled. The
// info passed in may be null; the dialog then starts from default settings.
void PrintPanel::run(const std::shared_ptr<const pf::PrintInfo>& info, const std::string& job_name,
                     std::function<void(std::shared_ptr<pf::PrintInfo>)> completion) {
  pf::PanelRequest request;
  request.kind = pf::PanelKind::Print;
  request.name_field = job_name;
  request.print_info = info;
  // A job that goes to a printer may still have the file the last print into a file wrote: a
  // print into a file is proposed in that folder again.
  if (info && info->settings().job_disposition != pf::PrintInfo::kSaveJob)
    if (const pf::Value* last = info->settings().job_settings.find(pf::PrintInfo::kSavePath);
        last && last->is_string() && !last->as_string().empty()) {
      // Only the folder is proposed, and only while it still exists: a last file Reports/Plan.pdf
      // gives Reports, and the file name comes from the job.
      const QFileInfo file(QString::fromStdString(last->as_string()));
      if (file.absoluteDir().exists())
        request.directory = QFile::encodeName(file.absolutePath()).toStdString();
    }
  request.completion = [completion = std::move(completion)](const pf::PanelResponse& response) {
    if (completion) completion(response.ok ? response.print_info : nullptr);
  };
  pf::Panels::run(std::move(request));
}

// Like the save panel, this one is kept alive by its completion, and a cancelled run empties the
// list of chosen files.
void OpenPanel::run(std::function<void(int)> completion) {
  pf::PanelRequest request;
  // Folder is used only when directories are allowed and files are not; every other mix asks for
  // Open.
  request.kind = directories_ && !files_ ? pf::PanelKind::Folder : pf::PanelKind::Open;
  request.allowed_file_types = types_;
  request.allows_multiple_selection = multiple_;
  request.resolves_aliases = resolves_;
  request.title = title_;
  request.prompt = prompt_;
  request.message = message_;
  request.directory = directory_;
  request.completion = [self = shared_from_this(),
                        completion = std::move(completion)](const pf::PanelResponse& response) {
    const bool ok = response.ok && !response.paths.empty();
    self->urls_ = ok ? response.paths : std::vector<std::string>();
    if (completion) completion(ok ? kOKButton : kCancelButton);
  };
  pf::Panels::run(std::move(request));
}

// ---- The dialogs --------------------------------------------------------------------------------

namespace {

// The folder the last file panel ended in, for the next one.
QString& last_folder() {
  // One value for the whole process, empty until a save, PDF or open panel is accepted. It has no
  // lock: it is touched only by dialog code, which runs on the application's thread.
  static QString folder;
  return folder;
}

// Takes the first folder that exists: the request's own, the last one used, the documents folder,
// then home. Each is checked at the time of asking, since a remembered folder may have been
// removed meanwhile.
QString start_folder(const pf::PanelRequest& request) {
  if (request.directory && QFileInfo(QString::fromStdString(*request.directory)).isDir())
    return QString::fromStdString(*request.directory);
  if (!last_folder().isEmpty() && QFileInfo(last_folder()).isDir()) return last_folder();
  if (auto documents = pf::StandardPaths::documents();
      documents && QFileInfo(QString::fromStdString(*documents)).isDir())
    return QString::fromStdString(*documents);
  return QDir::homePath();
}

QWidget* parent_of(const pf::PanelRequest& request) {
  // A null window, or one that is not this layer's Window, gives no parent; show_file_panel then
  // makes its dialog block the whole application.
  if (auto* window = dynamic_cast<const Window*>(request.window)) return window->widget();
  return nullptr;
}

// A file dialog for one new file whose name always ends with the allowed extension: a name typed
// with another one gets it added, and replacing a file that exists is asked about under the name
// that is really written.
class NewFileDialog : public QFileDialog {
 public:
  NewFileDialog(QWidget* parent, QString extension)
      : QFileDialog(parent), extension_(std::move(extension)) {}

  // The file chosen, once accepted.
  const QString& chosen_path() const { return chosen_; }

  // Stands in for QFileDialog::accept and ends through QDialog::accept, so the base class's own
  // overwrite question, asked about the name before the extension is added, does not appear.
  // Returning without QDialog::accept leaves the dialog open.
  void accept() override {
    const QStringList files = selectedFiles();
    if (files.isEmpty()) return;
    const QFileInfo chosen(files.front());
    // Naming a folder goes into it instead of ending the dialog.
    if (chosen.isDir()) {
      setDirectory(chosen.absoluteFilePath());
      return;
    }
    if (chosen.fileName().isEmpty()) return;
    QString path = chosen.absoluteFilePath();
    // With "pdf" as the extension, "notes.txt" becomes "notes.txt.pdf", while "Plan.PDF" stays as
    // it is because letter case is ignored. This has to come before the existence check, which
    // must look at the final name.
    if (!extension_.isEmpty() && !chosen.fileName().endsWith("." + extension_, Qt::CaseInsensitive))
      path += "." + extension_;
    if (QFileInfo::exists(path)) {
      // Asked without a nested event loop, so that both dialogs keep drawing meanwhile.
      auto* box = new QMessageBox(
          QMessageBox::Warning, windowTitle(),
          QStringLiteral("\u201c%1\u201d already exists. Do you want to replace it?")
              .arg(QFileInfo(path).fileName()),
          QMessageBox::Yes | QMessageBox::No, this);
      // No is the default button, so pressing Return by reflex does not replace a file.
      box->setDefaultButton(QMessageBox::No);
      box->setAttribute(Qt::WA_DeleteOnClose);
      box->setWindowModality(Qt::WindowModal);
      // Any answer but Yes returns to the file dialog with the typed name still there. The path is
      // captured by value because accept() has returned by the time the answer comes.
      QObject::connect(box, &QMessageBox::finished, this, [this, path](int answer) {
        if (answer != QMessageBox::Yes) return;
        chosen_ = path;
        QDialog::accept();
      });
      box->open();
      return;
    }
    chosen_ = path;
    QDialog::accept();
  }

 private:
  QString extension_;
  QString chosen_;
};

// A paper the PDF panel offers; the id is kept as the combo box item's data and turned back into a
// size by read_into.
struct PaperChoice {
  QString title;
  QPageSize::PageSizeId id;
};
const PaperChoice kPapers[] = {
    {"A4", QPageSize::A4},          {"A3", QPageSize::A3},
    {"A5", QPageSize::A5},          {"US Letter", QPageSize::Letter},
    {"US Legal", QPageSize::Legal}, {"Tabloid", QPageSize::Tabloid},
};

// Rounds to two decimals and drops trailing zeros: 595.276 shows as "595.28" and 612 as "612".
QString number_text(double v) {
  return QString::number(std::round(v * 100) / 100, 'g', 8);
}

// The paper and orientation controls of the PDF panel, added below the file controls.
struct PaperControls {
  QComboBox* paper = nullptr;
  QComboBox* orientation = nullptr;
  // The requested size when it matches no listed paper, kept so that it can be given back exactly
  // and not as the rounded text shown.
  std::optional<pf::Size> custom;

  void add_to(QFileDialog& dialog, const pf::PanelRequest& request) {
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    // Without a grid layout no controls are made: both pointers stay null and read_into leaves the
    // response's paper and orientation unset.
    if (!grid) return;
    // Read once, before widgets are added, because adding a row raises the count. Paper goes in
    // this row and orientation in the next, also when there is no paper control.
    const int row = grid->rowCount();
    if (request.paper_size) {
      paper = new QComboBox(&dialog);
      int selected = -1;
      for (const auto& p : kPapers) {
        // Sizes match within one point each way, which absorbs rounding: 595.28 × 841.89 is taken
        // as A4, 595 × 842. Width and height are compared in that order, so the size has to be
        // given upright.
        const QSizeF points = QPageSize::size(p.id, QPageSize::Point);
        if (std::fabs(points.width() - request.paper_size->width) <= 1 &&
            std::fabs(points.height() - request.paper_size->height) <= 1)
          selected = paper->count();
        paper->addItem(p.title, static_cast<int>(p.id));
      }
      // The custom entry is added only when needed. Its data, -1, marks it apart from the page
      // size ids, and it is selected so that accepting the dialog untouched keeps the size.
      if (selected < 0) {
        custom = request.paper_size;
        paper->addItem(QStringLiteral("Custom (%1 \u00d7 %2 pt)")
                           .arg(number_text(custom->width), number_text(custom->height)),
                       -1);
        selected = paper->count() - 1;
      }
      paper->setCurrentIndex(selected);
      auto* label = new QLabel(QStringLiteral("Paper size:"), &dialog);
      label->setBuddy(paper);
      grid->addWidget(label, row, 0);
      grid->addWidget(paper, row, 1);
    }
    if (request.orientation) {
      orientation = new QComboBox(&dialog);
      orientation->addItem(QStringLiteral("Portrait"), 0);
      orientation->addItem(QStringLiteral("Landscape"), 1);
      orientation->setCurrentIndex(*request.orientation == 1 ? 1 : 0);
      auto* label = new QLabel(QStringLiteral("Orientation:"), &dialog);
      label->setBuddy(orientation);
      grid->addWidget(label, row + 1, 0);
      grid->addWidget(orientation, row + 1, 1);
    }
  }

  // Has to run while the dialog exists, since the combo boxes belong to it. A listed paper answers
  // with QPageSize's own points, so a request of 595.28 × 841.89 comes back as 595 × 842; a custom
  // size comes back unchanged.
  void read_into(pf::PanelResponse& response) const {
    if (paper) {
      const int id = paper->currentData().toInt();
      if (id < 0) {
        response.paper_size = custom;
      } else {
        const QSizeF points =
            QPageSize::size(static_cast<QPageSize::PageSizeId>(id), QPageSize::Point);
        response.paper_size = pf::Size{points.width(), points.height()};
      }
    }
    if (orientation) response.orientation = orientation->currentData().toInt();
  }
};

// Answers the request through its completion when the dialog ends, with the response made from
// its result: once, even when the dialog is ended again after it was answered.
void answer_when_finished(QDialog& dialog, std::function<void(const pf::PanelResponse&)> completion,
                          std::function<pf::PanelResponse(int)> respond) {
  // Shared so that the signal handler, whose own captures are constant, can empty it.
  auto pending =
      std::make_shared<std::function<void(const pf::PanelResponse&)>>(std::move(completion));
  QObject::connect(&dialog, &QDialog::finished, &dialog,
                   [pending, respond = std::move(respond)](int result) {
                     if (!*pending) return;
                     // Emptied before the call, not after it: if the completion ends the dialog
                     // again, the second signal finds nothing to call.
                     const auto answer = std::exchange(*pending, nullptr);
                     // Exceptions stop here because Qt does not support them passing through its
                     // signal delivery and event loop.
                     try {
                       answer(respond(result));
                     } catch (const std::exception& e) {
                       pf::Log::nslog(std::string("A panel's completion failed: ") + e.what());
                     }
                   });
}

// "Export as …", by the kind of file the panel makes.
QString default_title(const pf::PanelRequest& request) {
  // The first allowed type decides: "md" gives "Export as Markdown", and a type not in this list
  // is put in capitals, so "txt" gives "Export as TXT".
  static const std::pair<const char*, const char*> kKinds[] = {
      {"html", "HTML"}, {"md", "Markdown"}, {"mhtml", "Web Archive"}, {"pdf", "PDF"}};
  if (request.allowed_file_types.empty()) return QStringLiteral("Save");
  const std::string& type = request.allowed_file_types.front();
  for (const auto& [ext, name] : kKinds)
    if (type == ext) return QStringLiteral("Export as %1").arg(QLatin1String(name));
  return QStringLiteral("Export as %1").arg(QString::fromStdString(type).toUpper());
}

// Once shown, the name field has the name selected without its extension, so that typing
// replaces the name and keeps the type.
void select_name_part(QFileDialog& dialog, const QString& name) {
  // This is the object name of the field inside Qt's own file dialog. The callers turn the native
  // dialog off; where no such field is found, nothing is selected.
  if (auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
    QPointer<QLineEdit> guarded(field);
    // The zero timer fires once control is back in the event loop, after open() has shown the
    // dialog. For "Plan" shown as "Plan.pdf" it selects the first four characters; a text no
    // longer than the name is left alone.
    QTimer::singleShot(0, field, [guarded, length = static_cast<int>(name.size())] {
      if (guarded && guarded->text().size() > length) guarded->setSelection(0, length);
    });
  }
}

// The dialog's name field is a text field of the application like any other: its emoji in colour.
void name_field_keeps_emoji_in_colour(QFileDialog& dialog) {
  if (auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
    keep_emoji_in_colour(*field);
}

void show_file_panel(const pf::PanelRequest& request) {
  // The first allowed type is the extension the dialog enforces; further types only add filters.
  const QString extension = request.allowed_file_types.empty()
                                ? QString()
                                : QString::fromStdString(request.allowed_file_types.front());
  QWidget* parent = parent_of(request);
  auto* dialog = new NewFileDialog(parent, extension);
  // Nothing else deletes the dialog: open() returns at once and it lives on until it is closed.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // The toolkit's own dialog: it can carry the PDF panel's controls and keeps the extension rule.
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setFileMode(QFileDialog::AnyFile);
  dialog->setWindowTitle(request.title.empty() ? default_title(request)
                                               : QString::fromStdString(request.title));
  if (!request.prompt.empty())
    dialog->setLabelText(QFileDialog::Accept, QString::fromStdString(request.prompt));
  QStringList filters;
  for (const auto& type : request.allowed_file_types) {
    const QString ext = QString::fromStdString(type);
    // Looked up by extension alone, so no such file has to exist. An extension the MIME database
    // does not know gets a plain label made from its capitals, such as "XYZ file".
    const QMimeType mime =
        QMimeDatabase().mimeTypeForFile("file." + ext, QMimeDatabase::MatchExtension);
    const QString comment = mime.isDefault() ? ext.toUpper() + " file" : mime.comment();
    filters << QStringLiteral("%1 (*.%2)").arg(comment, ext);
  }
  if (!filters.isEmpty()) dialog->setNameFilters(filters);
  if (!extension.isEmpty()) dialog->setDefaultSuffix(extension);
  dialog->setDirectory(start_folder(request));
  if (!request.name_field.empty())
    dialog->selectFile(QString::fromStdString(request.name_field) +
                       (extension.isEmpty() ? QString() : "." + extension));
  // Shared with the answer below, which reads the controls after this function has returned. For a
  // plain save it stays empty and adds nothing to the response.
  auto controls = std::make_shared<PaperControls>();
  if (request.kind == pf::PanelKind::PDF) controls->add_to(*dialog, request);

  // The plain dialog pointer is good here: the handler is connected to the dialog itself, so it
  // goes when the dialog does.
  answer_when_finished(*dialog, request.completion, [dialog, controls](int result) {
    pf::PanelResponse response;
    if (result == QDialog::Accepted && !dialog->chosen_path().isEmpty()) {
      response.ok = true;
      const QString path = dialog->chosen_path();
      response.paths.push_back(QFile::encodeName(path).toStdString());
      last_folder() = QFileInfo(path).absolutePath();
      controls->read_into(response);
    }
    return response;
  });
  // Window modality blocks only the parent's window; with no parent there is none to block, so the
  // whole application is blocked instead.
  dialog->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
  name_field_keeps_emoji_in_colour(*dialog);
  dialog->open();
  if (!request.name_field.empty())
    select_name_part(*dialog, QString::fromStdString(request.name_field));
}

void show_print_dialog(const pf::PanelRequest& request) {
  const pf::PrintInfo start = request.print_info ? *request.print_info : pf::PrintInfo();
  // QPrintDialog keeps only a plain pointer to the printer. The answer's lambda shares ownership,
  // so the printer lasts as long as the dialog's connection, past the end of this function.
  auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
  set_up_printer(*printer, start.settings());
  // The job's name, which the dialog also proposes for a file to print into.
  if (!request.name_field.empty()) printer->setDocName(QString::fromStdString(request.name_field));
  QWidget* parent = QApplication::activeWindow();
  auto* dialog = new QPrintDialog(printer.get(), parent);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange |
                     QAbstractPrintDialog::PrintCollateCopies |
                     QAbstractPrintDialog::PrintShowPageSize);
  answer_when_finished(*dialog, request.completion, [printer, start](int result) {
    pf::PanelResponse response;
    if (result == QDialog::Accepted) {
      response.ok = true;
      // The choices are written into a copy of the starting settings. A cancelled dialog makes no
      // copy, which is how PrintPanel's completion comes to get null.
      response.print_info = start.copy();
      read_printer(*printer, response.print_info->settings());
    }
    return response;
  });
  // Application-modal, never a sheet: the print dialog is not tied to the main window.
  dialog->setWindowModality(Qt::ApplicationModal);
  dialog->open();
  // The dialog names a file to print into only as it is shown (after the working folder); a
  // folder of the request's comes instead, with the job's name.
  if (request.directory && QFileInfo(QString::fromStdString(*request.directory)).isDir())
    if (auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("filename"))) {
      // The field is found by its object name in Qt's print dialog; a dialog without it keeps its
      // own proposal. A job named "Plan" proposes Plan.pdf in the folder, and one without a name
      // print.pdf.
      const QString name = request.name_field.empty() ? QStringLiteral("print")
                                                      : QString::fromStdString(request.name_field);
      field->setText(QDir(QString::fromStdString(*request.directory)).filePath(name + ".pdf"));
    }
}

// Existing files, or one folder: application-modal.
void show_open_panel(const pf::PanelRequest& request) {
  auto* dialog = new QFileDialog(QApplication::activeWindow());
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  // Folders ignore the allowed types and the multiple selection: those are read only in the other
  // branch.
  const bool folder = request.kind == pf::PanelKind::Folder;
  if (folder) {
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
  } else {
    dialog->setFileMode(request.allows_multiple_selection ? QFileDialog::ExistingFiles
                                                          : QFileDialog::ExistingFile);
    if (!request.allowed_file_types.empty()) {
      // Any letter case: "NOTES.MD" is a note as much as "notes.md".
      QStringList patterns;
      for (const auto& type : request.allowed_file_types) {
        QString pattern = QStringLiteral("*.");
        // Letters become a pair in brackets and other characters stay: "mp3" turns into
        // "*.[mM][pP]3".
        for (const QChar c : QString::fromStdString(type))
          pattern +=
              c.isLetter() ? QStringLiteral("[%1%2]").arg(c.toLower(), c.toUpper()) : QString(c);
        patterns << pattern;
      }
      dialog->setNameFilters({QStringLiteral("Notes (%1)").arg(patterns.join(' '))});
      // The patterns themselves ("*.[mM][dD] …") mean nothing to a reader: the filter shows as
      // its name.
      dialog->setOption(QFileDialog::HideNameFilterDetails);
    }
  }
  // The option is the negative of the request's flag: when links are not to be resolved, a chosen
  // link is answered as the link itself.
  dialog->setOption(QFileDialog::DontResolveSymlinks, !request.resolves_aliases);
  dialog->setWindowTitle(QString::fromStdString(
      request.title.empty() ? (folder ? "Select a folder" : "Open") : request.title));
  if (!request.prompt.empty())
    dialog->setLabelText(QFileDialog::Accept, QString::fromStdString(request.prompt));
  if (!request.message.empty())
    if (auto* grid = qobject_cast<QGridLayout*>(dialog->layout())) {
      auto* label = new QLabel(QString::fromStdString(request.message), dialog);
      // Keeps text that looks like markup in the message from being drawn as rich text.
      label->setTextFormat(Qt::PlainText);
      grid->addWidget(label, grid->rowCount(), 0, 1, grid->columnCount());
    }
  dialog->setDirectory(start_folder(request));
  const bool resolve = request.resolves_aliases;
  answer_when_finished(*dialog, request.completion, [dialog, resolve](int result) {
    pf::PanelResponse response;
    if (result != QDialog::Accepted) return response;
    for (const QString& chosen : dialog->selectedFiles()) {
      QString path = QFileInfo(chosen).absoluteFilePath();
      // Only a choice that is itself a link is replaced by its target. A link whose target is gone
      // has an empty canonical path, and the link's own path is answered then.
      if (resolve && QFileInfo(path).isSymLink()) {
        const QString target = QFileInfo(path).canonicalFilePath();
        if (!target.isEmpty()) path = target;
      }
      response.paths.push_back(QFile::encodeName(path).toStdString());
    }
    response.ok = !response.paths.empty();
    // Remembers the folder that holds the first choice as it was selected, not the folder of a
    // link's target. In folder mode that is the parent: choosing notes/work remembers notes.
    if (response.ok) last_folder() = QFileInfo(dialog->selectedFiles().front()).absolutePath();
    return response;
  });
  dialog->setWindowModality(Qt::ApplicationModal);
  name_field_keeps_emoji_in_colour(*dialog);
  dialog->open();
}

// Must run on the application's thread, as it creates widgets; the presenter below sees to that.
void present(const pf::PanelRequest& request) {
  switch (request.kind) {
    case pf::PanelKind::Print:
      show_print_dialog(request);
      break;
    case pf::PanelKind::Open:
    case pf::PanelKind::Folder:
      show_open_panel(request);
      break;
    case pf::PanelKind::Save:
    case pf::PanelKind::PDF:
      show_file_panel(request);
      break;
  }
}

}  // namespace

void install_panel_presenter() {
  pf::Panels::set_presenter([](const pf::PanelRequest& request) {
    auto* app = QApplication::instance();
    if (!app) {
      // With no application no dialog can show, so the request is answered at once with a default
      // response and the caller is not left waiting.
      if (request.completion) request.completion(pf::PanelResponse{});
      return;
    }
    // On the application's thread the dialog opens before this call returns. From another thread
    // the request is copied into a queued call, because the reference may be gone when it runs;
    // the completion then runs on the application's thread, not the caller's.
    if (QThread::currentThread() == app->thread())
      present(request);
    else
      QMetaObject::invokeMethod(
          app, [request] { present(request); }, Qt::QueuedConnection);
  });
}

}  // namespace platform::appkit

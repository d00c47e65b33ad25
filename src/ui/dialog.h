// A modal dialog in the system's geometry: its size in screen pixels, centred, with a caption and
// the screen font; controls placed by row and column in control units (dialog_geometry.h). It
// runs until closed; a closing test may refuse the close; an action may run once when it shows.
// Controls belong to the dialog; texts are code page 874.
#pragma once

#include <QFont>
#include <QLabel>
#include <QPointer>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/edit_field.h"

class QCheckBox;
class QComboBox;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QDialog;
class QKeySequence;
class QLabel;
class QPushButton;
class QWidget;

namespace ui {

// What a button does to the entry in the field the operator left for it.
enum class ButtonRole {
  Action,   // accepts: the VALID of the field left for it runs first; refused, nothing happens
  Default,  // an Action that the Enter key runs
  Abandon,  // leaves the entry (navigation, exit, a search of its own): no field is checked
  Cancel,   // an Abandon that the Escape key runs (the first enabled one)
};

class Dialog {
 public:
  Dialog(QWidget* parent, int widthPixels, int heightPixels, const std::string& caption, const QFont& font = QFont());
  ~Dialog();
  Dialog(const Dialog&) = delete;
  Dialog& operator=(const Dialog&) = delete;

  QLabel* label(int row, int column, const std::string& text, int width = 0, int height = 0);
  EditField& edit(int row, int column, int width, int height, EditField::Getter get, EditField::Setter set,
                  const std::string& picture = {}, int characters = 0);
  QPushButton* button(int row, int column, int width, int height, const std::string& caption,
                      std::function<void()> action, ButtonRole role = ButtonRole::Action);
  // A picture from a file, scaled to its place; click gets the position within the picture.
  // A file that cannot be read shows a plain stand-in (and the result is false).
  bool picture(int row, int column, int width, int height, const std::string& file,
               std::function<void(int x, int y)> click = {});

  // A drop-down list of choices; the chosen one goes to set whenever it changes.
  QComboBox* combo(int row, int column, int width, int height, const std::vector<std::string>& choices,
                   const std::string& current, std::function<void(const std::string&)> set);
  // A check box bound to a logical; the value is read back whenever it changes.
  QCheckBox* checkBox(int row, int column, int width, int height, const std::string& caption, bool& value);
  // A list box of items; chosen receives the index of the selected item (-1: none).
  QListWidget* listBox(int row, int column, int width, int height, const std::vector<std::string>& items, int& chosen);
  // A multi-line edit of a text (lines ended by CR LF in the text, as memo fields keep them).
  QPlainTextEdit* memo(int row, int column, int width, int height, std::string& text, bool readOnly = false);
  // A progress meter from 0 to total.
  QProgressBar* meter(int row, int column, int width, int height, int total);
  // A tabbed folder; the controls made after into(page) go on that page, placed relative to it.
  std::vector<QWidget*> folder(int row, int column, int width, int height, const std::vector<std::string>& tabs);
  void into(QWidget* page);  // nullptr: the dialog itself

  // A key of the dialog that clicks the button at once (while it is enabled), as the mouse does.
  void shortcut(QPushButton* button, const QKeySequence& key);
  // The Enter key anywhere in the dialog runs action instead of pressing a default button;
  // an empty action gives Enter back. Without one, Enter moves on from a field that has another
  // editable field after it, as Tab does; else it runs the Default button, clicks the button
  // that has the focus, or moves on.
  void setEnterAction(std::function<void()> action);
  // Runs the VALID of a field the operator left for an accepting action (or is still in):
  // false (the focus back in that field) when it refuses. Buttons of role Action call it.
  bool leftFieldAccepted();

  void setClosingTest(std::function<bool()> test);
  void onShown(std::function<void()> action);
  // Shows it modally; true when it was closed by accept().
  bool exec();
  // Hands every field's text to its setter and asks the VALID of each field typed into since it
  // last ran, or last found invalid; false (the focus on that field) while one refuses.
  bool fieldsAccepted();
  // Hands every field's text to its setter without VALID (before the screen redraws its fields);
  // the fields typed into are asked when the dialog is accepted.
  void commitFields();
  // Closes it accepted; every field's text is handed to its setter first. A field typed into
  // since its VALID last ran, or last found invalid, is asked (again); while one is invalid the
  // dialog stays.
  void accept();
  void reject();
  QDialog* widget();

 private:
  class Window;
  Window* window_;
  QWidget* container_;
  std::vector<std::unique_ptr<EditField>> fields_;
  // Labels with a mnemonic ("&วันที่"), each given the next input control made as its buddy
  // (so the letter is underlined and Alt+letter focuses the control).
  std::deque<QPointer<QLabel>> awaitingBuddy_;
  void takeBuddy(QWidget* control);
  bool keyPressed(int key);  // Enter or Escape not taken by an enter action; true when handled
  std::vector<std::pair<QPointer<QPushButton>, ButtonRole>> buttons_;
};

}  // namespace ui

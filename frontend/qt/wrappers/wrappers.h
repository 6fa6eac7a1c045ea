// The program's own layer between its classes and the widget library.
//
// Every window and drawing class of the program derives from one of these, never from the
// library class directly, so that a change of the library's classes meets one place. Each
// derives from the library class of the same role and adds only constructors that forward to
// the base, and its destructor.
#pragma once
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPlainTextEdit>
#include <QString>

// The application.
class JWinApp : public QApplication {
 public:
  JWinApp(int& argc, char** argv) : QApplication(argc, argv) {}
  ~JWinApp() override = default;
};

// The decorated MDI frame: a main window with bars around its MDI client.
class JMDIFrame : public QMainWindow {
 public:
  explicit JMDIFrame(QWidget* parent = nullptr, Qt::WindowFlags flags = {})
      : QMainWindow(parent, flags) {}
  ~JMDIFrame() override = default;
};

// The MDI client that holds the child windows.
class JMDIClient : public QMdiArea {
 public:
  explicit JMDIClient(QWidget* parent = nullptr) : QMdiArea(parent) {}
  ~JMDIClient() override = default;
};

// An MDI child window.
class JMDIChild : public QMdiSubWindow {
 public:
  explicit JMDIChild(QWidget* parent = nullptr, Qt::WindowFlags flags = {})
      : QMdiSubWindow(parent, flags) {}
  ~JMDIChild() override = default;
};

// The editor of a text file (the memo).
class JEditFile : public QPlainTextEdit {
 public:
  explicit JEditFile(QWidget* parent = nullptr) : QPlainTextEdit(parent) {}
  JEditFile(const QString& text, QWidget* parent = nullptr) : QPlainTextEdit(text, parent) {}
  ~JEditFile() override = default;
};

// A one-line edit control.
class JEdit : public QLineEdit {
 public:
  explicit JEdit(QWidget* parent = nullptr) : QLineEdit(parent) {}
  JEdit(const QString& text, QWidget* parent = nullptr) : QLineEdit(text, parent) {}
  ~JEdit() override = default;
};

// A combo box.
class JComboBox : public QComboBox {
 public:
  explicit JComboBox(QWidget* parent = nullptr) : QComboBox(parent) {}
  ~JComboBox() override = default;
};

// A drawing context on any paint device.
class JDC : public QPainter {
 public:
  JDC() = default;
  explicit JDC(QPaintDevice* device) : QPainter(device) {}
  ~JDC() = default;
};

// A drawing context on a widget's client area.
class JClientDC : public QPainter {
 public:
  explicit JClientDC(QWidget* widget) : QPainter(widget) {}
  ~JClientDC() = default;
};

// A string.
class JString : public QString {
 public:
  JString() = default;
  JString(const QString& text) : QString(text) {}
  JString(const char* utf8) : QString(QString::fromUtf8(utf8)) {}
  ~JString() = default;
};

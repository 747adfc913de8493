#pragma once
// A pointer to a widget kept by something that does not own it: a panel
// set's hovered, entered, tooltip and focused widgets and its key list, the
// tooltip box's widget, the captured panel, the control slots. A widget that
// goes empties every such pointer to it as it is destroyed (~CWidget), so a
// page rebuilt or a panel released never leaves one behind to be read after
// it is freed. Everything that keeps a widget across frames keeps it so.
class CWidget;

class WidgetRefBase {
 public:
  // Empties every pointer to `widget`; called as the widget is destroyed.
  static void ForgetWidget(const CWidget* widget);

 protected:
  WidgetRefBase() { Link(); }
  explicit WidgetRefBase(CWidget* widget) : widget_(widget) { Link(); }
  WidgetRefBase(const WidgetRefBase& other) : widget_(other.widget_) { Link(); }
  WidgetRefBase& operator=(const WidgetRefBase& other) {
    widget_ = other.widget_;
    return *this;
  }
  ~WidgetRefBase() { Unlink(); }

  CWidget* widget_ = nullptr;

 private:
  void Link();
  void Unlink();
  WidgetRefBase* next_ = nullptr;
  WidgetRefBase* previous_ = nullptr;
};

// Used as the plain pointer it stands for; the type must be complete where
// the pointer is read or set.
template <class T>
class WidgetRef : public WidgetRefBase {
 public:
  WidgetRef() = default;
  WidgetRef(T* widget) : WidgetRefBase(widget) {}  // NOLINT: stands for a T*
  WidgetRef(const WidgetRef&) = default;
  WidgetRef& operator=(const WidgetRef&) = default;
  WidgetRef& operator=(T* widget) {
    widget_ = widget;
    return *this;
  }
  T* get() const { return static_cast<T*>(widget_); }
  operator T*() const { return get(); }  // NOLINT: stands for a T*
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
};

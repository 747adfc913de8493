#include "ui/widget_ref.h"

namespace {

// The live pointers, linked through themselves: a plain pointer, so a
// pointer or widget destroyed at the program's exit still finds the list.
WidgetRefBase* g_first = nullptr;

}  // namespace

void WidgetRefBase::Link() {
  next_ = g_first;
  if (g_first) g_first->previous_ = this;
  g_first = this;
}

void WidgetRefBase::Unlink() {
  if (previous_) previous_->next_ = next_;
  else g_first = next_;
  if (next_) next_->previous_ = previous_;
  next_ = previous_ = nullptr;
}

void WidgetRefBase::ForgetWidget(const CWidget* widget) {
  for (WidgetRefBase* r = g_first; r != nullptr; r = r->next_)
    if (r->widget_ == widget) r->widget_ = nullptr;
}

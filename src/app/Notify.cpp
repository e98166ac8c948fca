#include "app/Notify.h"

void CNotify::ViewToast(const char*, float) {}
void CNotify::ViewToast(const std::string& text, float seconds) { ViewToast(text.c_str(), seconds); }
void CNotify::setLoading(bool) {}

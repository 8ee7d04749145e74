/*
 * Fetches resource strings by id and language through LoadStringEx, applies them to a dialog's
 * caption and controls, and fills a single placeholder for messages.
 */
#include "app/program/resource_text.h"

#include "app/zezividudu/zezividudu_api.h"

namespace wrendle::app {

std::optional<std::string> LoadResString(unsigned id, int language) {
  const auto language_id = static_cast<unsigned short>(language);
  // The first call, with no buffer, asks for the length; zero or less means no such string.
  const int length = LoadStringEx(language_id, id, nullptr, 0);
  if (length <= 0) return std::nullopt;
  std::string text(static_cast<size_t>(length) + 1, '\0');
  // The buffer keeps room for the terminator and is cut to the count the second call copied.
  text.resize(static_cast<size_t>(LoadStringEx(language_id, id, text.data(), length)));
  return text;
}

std::string FormatWith(const std::string& format, const std::string& text) {
  std::string result = format;
  const size_t at = result.find("%s");
  // Only the first "%s" is replaced: FormatWith("Save %s?", "a.txt") gives "Save a.txt?"; a format
  // without one comes back as it is.
  if (at != std::string::npos) result.replace(at, 2, text);
  return result;
}

void LocalizeDialog(HWND dialog, unsigned caption_id, const StringSource& strings) {
  if (caption_id != 0) {
    if (const auto caption = strings(caption_id)) ::SetWindowTextA(dialog, caption->c_str());
  }
  for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    const int id = GetDlgCtrlID(child);
    if (id <= 0) continue;  // no string has the id of an unnamed control
    if (const auto text = strings(static_cast<unsigned>(id))) ::SetWindowTextA(child, text->c_str());
  }
}

void LocalizeDialog(HWND dialog, unsigned caption_id, int language) {
  LocalizeDialog(dialog, caption_id, [language](unsigned id) { return LoadResString(id, language); });
}

}  // namespace wrendle::app

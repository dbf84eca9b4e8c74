#include "platform/environment_locale.h"

#include <locale.h>

#include <clocale>
#include <cstdlib>

namespace quill {
namespace {

struct Category {
  int mask;
  const char* variable;
};

// LC_TIME first: its locale gives the dates.
constexpr Category kCategories[] = {
    {LC_TIME_MASK, "LC_TIME"},
    {LC_CTYPE_MASK, "LC_CTYPE"},
    {LC_NUMERIC_MASK, "LC_NUMERIC"},
    {LC_COLLATE_MASK, "LC_COLLATE"},
    {LC_MONETARY_MASK, "LC_MONETARY"},
    {LC_MESSAGES_MASK, "LC_MESSAGES"},
#ifdef LC_PAPER_MASK
    {LC_PAPER_MASK, "LC_PAPER"},
    {LC_NAME_MASK, "LC_NAME"},
    {LC_ADDRESS_MASK, "LC_ADDRESS"},
    {LC_TELEPHONE_MASK, "LC_TELEPHONE"},
    {LC_MEASUREMENT_MASK, "LC_MEASUREMENT"},
    {LC_IDENTIFICATION_MASK, "LC_IDENTIFICATION"},
#endif
};

// The variable's value, or null when it is unset or empty.
const char* Value(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && value[0] != '\0' ? value : nullptr;
}

// Whether the locale `name` loads for the categories of `mask`.
bool Loads(int mask, const char* name) {
  locale_t locale = newlocale(mask, name, static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) return false;
  freelocale(locale);
  return true;
}

}  // namespace

bool SetLocaleFromEnvironment(UnloadableLocale& failed) {
  if (std::setlocale(LC_ALL, "") != nullptr) return true;
  failed = {};
  for (const Category& category : kCategories) {
    // Which variable decides the category, as setlocale takes them.
    const char* variable = "LC_ALL";
    const char* name = Value(variable);
    if (name == nullptr) name = Value(variable = category.variable);
    if (name == nullptr) name = Value(variable = "LANG");
    if (name == nullptr || Loads(category.mask, name)) continue;
    failed.variable = variable;
    failed.name = name;
    break;
  }
  return false;
}

}  // namespace quill

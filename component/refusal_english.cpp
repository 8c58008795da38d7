#include "component/refusal_english.h"

#include "component/messages.h"
#include "host/text/cp1251.h"

namespace component {
namespace {

struct Translation {
  std::string_view own;
  std::string_view english;
};

constexpr Translation translations[] = {
    {messages::wdmin_create_less, "Property WdminCreate cannot be less than property DobwdCreate"},
    {messages::dobwd_create_zero, "Property DobwdCreate cannot equal 0"},
    {messages::dobwd_create_greater,
     "Property DobwdCreate cannot be greater than property WdminCreate"},
    {messages::wdmin_close_less, "Property WdminClose cannot be less than property DobwdClose"},
    {messages::dobwd_close_zero, "Property DobwdClose cannot equal 0"},
    {messages::dobwd_close_greater,
     "Property DobwdClose cannot be greater than property WdminClose"},
    {messages::dobyg_create_zero, "Property DobygCreate cannot equal 0"},
    {messages::dobyg_close_zero, "Property DobygClose cannot equal 0"},
    {messages::file_namerastr_empty, "Property FileNamerastr cannot be nil (empty)"},
    {messages::file_namesize_empty, "Property FileNamesize cannot be nil (empty)"},
};

}  // namespace

std::string refusal_in_english(std::string_view message) {
  for (const Translation& translation : translations) {
    if (translation.own == message) return std::string(translation.english);
  }
  return "the component refused the value: " + host::cp1251_to_utf8(message);
}

}  // namespace component

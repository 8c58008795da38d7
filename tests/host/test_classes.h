// Small component classes for the host tests: a logger of its own destruction, and a probe
// that publishes one property of every kind and records the order its setters run in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/objects/TComponent.h"
#include "host/objects/TForm.h"
#include "host/objects/class_factory.h"
#include "host/objects/class_registry.h"
#include "host/objects/published_property.h"

namespace host_test {

class Logged : public host::TComponent {
 public:
  Logged(host::TComponent* owner, std::string label, std::vector<std::string>& log)
      : host::TComponent(owner), label_(std::move(label)), log_(log) {}
  ~Logged() override { log_.push_back(label_); }

 private:
  std::string label_;
  std::vector<std::string>& log_;
};

// Remembers the owner form's width at construction and every setter call, in order.
class Probe : public host::TComponent {
 public:
  explicit Probe(host::TComponent* owner)
      : host::TComponent(owner),
        owner_width_at_birth_(host::as<host::TForm>(owner) ? host::as<host::TForm>(owner)->Width()
                                                           : -1) {}

  static host::TClass StaticClass();
  host::TClass ClassType() const override { return StaticClass(); }

  std::uint16_t Small() const { return small_; }
  void SetSmall(std::uint16_t v) { small_ = v, calls_.push_back("Small"); }
  std::int32_t Signed() const { return signed_; }
  void SetSigned(std::int32_t v) { signed_ = v, calls_.push_back("Signed"); }
  double Real() const { return real_; }
  void SetReal(double v) { real_ = v, calls_.push_back("Real"); }
  std::uint32_t Large() const { return large_; }
  void SetLarge(std::uint32_t v) { large_ = v, calls_.push_back("Large"); }
  const std::string& Text() const { return text_; }
  void SetText(const std::string& v) { text_ = v, calls_.push_back("Text"); }

  int owner_width_at_birth() const { return owner_width_at_birth_; }
  const std::vector<std::string>& calls() const { return calls_; }

 private:
  int owner_width_at_birth_;
  std::uint16_t small_ = 0;
  std::int32_t signed_ = 0;
  double real_ = 0;
  std::uint32_t large_ = 0;
  std::string text_;
  std::vector<std::string> calls_;
};

inline std::vector<host::PublishedProperty> probe_published() {
  using host::make_published;
  return {make_published<Probe>("Small", &Probe::Small, &Probe::SetSmall),
          make_published<Probe>("Signed", &Probe::Signed, &Probe::SetSigned),
          make_published<Probe>("Real", &Probe::Real, &Probe::SetReal),
          make_published<Probe>("Large", &Probe::Large, &Probe::SetLarge),
          make_published<Probe>("Text", &Probe::Text, &Probe::SetText)};
}

inline host::TClass Probe::StaticClass() {
  static const host::ClassInfo info{"TProbe", host::TComponent::StaticClass(),
                                    &host::create_owned<Probe>, &probe_published,
                                    &host::construct_unowned<Probe>};
  return &info;
}

// A form class of its own, for the class tests of the reader.
class TMainForm : public host::TForm {
 public:
  using host::TForm::TForm;
  static host::TClass StaticClass() {
    static const host::ClassInfo info{"TMainForm", host::TForm::StaticClass(),
                                      &host::create_owned<TMainForm>, nullptr,
                                      &host::construct_unowned<TMainForm>};
    return &info;
  }
  host::TClass ClassType() const override { return StaticClass(); }
};

// Registers a class for one test and takes it away again.
struct Registered {
  explicit Registered(host::TClass cls) : cls_(cls) { host::register_class(cls); }
  ~Registered() { host::unregister_class(cls_); }
  Registered(const Registered&) = delete;
  Registered& operator=(const Registered&) = delete;
  host::TClass cls_;
};

}  // namespace host_test

#include "platform/Services.h"

#include <utility>

namespace Platform {
namespace {

Services& InForce() {
  static Services services = SystemServices();
  return services;
}

std::string& Title() {
  static std::string title;
  return title;
}

}  // namespace

const Services& Current() {
  return InForce();
}

ScopedServices::ScopedServices(const Services& services) : previous_(InForce()) {
  InForce() = services;
}

ScopedServices::~ScopedServices() {
  InForce() = previous_;
}

const std::string& ApplicationTitle() {
  return Title();
}

void SetApplicationTitle(std::string title) {
  Title() = std::move(title);
}

}  // namespace Platform

#pragma once
// The set of platform services the portable code works through. On Windows
// the real ones are in force from the start; tests put fakes in their place.

#include <string>

#include "platform/AnsiText.h"
#include "platform/FileSystem.h"
#include "platform/MessageBoxes.h"
#include "platform/ProfileFiles.h"
#include "platform/Registry.h"

namespace Platform {

struct Services {
  RegistryService* registry = nullptr;
  ProfileFiles* profiles = nullptr;
  FileSystem* files = nullptr;
  AnsiText* text = nullptr;
  MessageBoxes* boxes = nullptr;
};

// The services in force.
const Services& Current();

// The services of the system the program was built for. On systems without
// them, each call throws std::logic_error.
Services SystemServices();

// Puts `services` in force for the life of this object, then restores the
// previous set.
class ScopedServices {
 public:
  explicit ScopedServices(const Services& services);
  ~ScopedServices();
  ScopedServices(const ScopedServices&) = delete;
  ScopedServices& operator=(const ScopedServices&) = delete;

 private:
  Services previous_;
};

// The program title, shown for the running program and used as caption by the
// plain fallback dialog and the general error report.
const std::string& ApplicationTitle();
void SetApplicationTitle(std::string title);

}  // namespace Platform

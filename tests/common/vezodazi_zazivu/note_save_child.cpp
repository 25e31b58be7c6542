// A child for the crash test of note saves: opens the library of the inherited home, finds the
// note at the given path and saves it through the note model again and again, with texts of
// different lengths, until it is killed.
#include <QCoreApplication>

#include <cstdio>
#include <memory>
#include <string>

#include "common/vezodazi_zazivu/models/CollectionSource.h"
#include "common/vezodazi_zazivu/models/Database.h"
#include "common/vezodazi_zazivu/models/Note.h"
#include "platform/foundation/Application.h"
#include "platform/foundation/BuildMode.h"

extern "C" void radodora_register_common_library();

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  platform::foundation::BuildMode::set("test");
  QCoreApplication app(argc, argv);
  platform::foundation::Application application;
  radodora_register_common_library();
  Database::load_or_create();
  auto note = std::dynamic_pointer_cast<Note>(
      CollectionSource::find_node_by_path_in_library(Categories::Location(std::string(argv[1])))
          .node);
  if (!note) return 3;
  note->content();
  const std::string variants[] = {std::string(120000, 'n') + "\n", std::string(30000, 'm'),
                                  std::string(200000, 'w')};
  std::puts("ready");
  std::fflush(stdout);
  for (unsigned long i = 0;; ++i) {
    if (!note->set_content(variants[i % 3])) return 1;
  }
}

#include "lib/commands/command_context.h"

namespace nolu {
namespace {

template <class Area>
bool serves(const CommandContext& context, CommandAreas areas) {
  if ((areas & area_bit(Area::kArea)) == 0) return true;
  return dynamic_cast<const Area*>(&context) != nullptr;
}

}  // namespace

bool serves_areas(const CommandContext& context, CommandAreas areas) {
  if (areas == 0) return true;
  return serves<ProgramContext>(context, areas) && serves<WindowContext>(context, areas) &&
         serves<AutostartContext>(context, areas) && serves<DiagnosticsContext>(context, areas);
}

}  // namespace nolu

/*
 * Keeps the current ports as unowned pointers, so an installed object must stay alive until it is
 * replaced.
 */
#include "foundation/ports.h"

namespace q {
namespace {
Ui g_quietUi;
Settings g_quietSettings;
Ui* g_ui = &g_quietUi;
Settings* g_settings = &g_quietSettings;
}  // namespace

Ui& ui() { return *g_ui; }
Settings& settings() { return *g_settings; }
void setUi(Ui* u) { g_ui = u ? u : &g_quietUi; }
void setSettings(Settings* s) { g_settings = s ? s : &g_quietSettings; }

}  // namespace q

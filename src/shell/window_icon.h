// The program's icon on its window, from the PNG sizes carried in the
// program (resources generated from the drawn SVG at build time).
#pragma once

#include <gtk/gtk.h>

namespace shell {

void SetWindowIcon(GtkWindow* window);

}  // namespace shell

#pragma once

// The program's own icon (the album of the logo), for the title bars and
// the task bar. Drawn from its SVG at the usual icon sizes; it does not
// depend on the skin module.

#include <QIcon>

QIcon PagoraIcon();

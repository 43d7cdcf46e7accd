#pragma once

// The skin module libombrel.so: loading it fills lumbric's image store with
// the images of the user interface (its load-time code does that). It is
// loaded from the program's own folder by absolute path, never through a
// search path that the environment could steer. A missing or broken module
// leaves the store empty and the program runs without skin images.

#include <QString>

// The skin module beside the program file.
QString DefaultSkinModulePath();

// dlopens the module at path (which must be absolute; a relative path is
// refused) and hands its handle, or null, to lumbric's SetResourceInstance.
// Returns the handle; the module stays loaded for the life of the process.
void *LoadSkinModule(const QString &path, QString *reason = nullptr);

#pragma once

// Connects the dialogs to the objects that open them without knowing them:
// a text note's Properties run the "Text" sheet.

// Makes every text note's Properties open the "Text" sheet over the active
// window.
void InstallTextSheet();

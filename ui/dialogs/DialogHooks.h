#pragma once

// Connects the dialogs to the objects that open them without knowing them:
// the main window's New, Properties, Image settings and Publish commands,
// and the Properties of text notes.

class CManiDialog;

// Makes every text note's Properties open the "Text" sheet over the active
// window.
void InstallTextSheet();

// Gives the window's commands their dialogs: New runs the new project
// dialog, Properties the "Project" sheet, Image settings the "Image
// Setting" sheet, Publish the "Publish Setting" sheet and the publish run;
// text notes get the "Text" sheet.
void InstallWindowDialogs(CManiDialog &window);

/*
 * Blocks in the dialog's exec, then copies out the progress it gathered.
 */
#include "ui/dialogs/CWaitDialogRunner.h"

#include "ui/dialogs/CWaitDialog.h"

void CWaitDialogRunner::RunTask(ITaskable &task, TaskProgress &record)
{
    CWaitDialog dialog(m_owner);
    dialog.AttachTask(&task);
    dialog.exec();
    record = dialog.Progress();
}

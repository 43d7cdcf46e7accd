#pragma once

// Work that another thread does while the user-interface thread waits in a
// CWaitableDialog. The object answers from one flag that the working thread
// clears when it is done, so IsWorkDone may be called from any thread.

class IWorkStatus {
public:
    virtual ~IWorkStatus() = default;
    virtual bool IsWorkDone() const = 0;
};

#pragma once
// A timer that needs no thread of its own: it runs from the application's one
// idle handler, reads the millisecond clock and, whenever its interval has
// passed, reports how many intervals passed since its previous call. The one
// idle handler is shared: every timer that starts takes it over and every
// timer that stops clears it, so with several timers the one resumed last
// drives. With ActiveOnly a timer pauses while another application is active
// and resumes when this one is activated again; timers resume in the order in
// which they were created, so the one created last drives.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>

namespace engine {

class TZOTATimer;

using TDXTimerEvent = std::function<void(TZOTATimer* Sender, int32_t LagCount)>;
using TTimerEnable = std::function<void(TZOTATimer* Sender, bool en)>;

class TZOTATimer {
public:
    using TNotifyEvent = std::function<void(TZOTATimer* Sender)>;

    // ActiveOnly and Enabled set, Interval 1000. Does not start: Loaded or
    // SetEnabled(true) after SetEnabled(false) does.
    TZOTATimer();
    virtual ~TZOTATimer();
    TZOTATimer(const TZOTATimer&) = delete;
    TZOTATimer& operator=(const TZOTATimer&) = delete;

    // The form that holds the timer is setting its properties: SetEnabled
    // only records the value until Loaded.
    void Loading();
    // The form has set the properties: starts the timer when it is enabled.
    virtual void Loaded();

    bool ActiveOnly() const { return m_ActiveOnly; }
    void SetActiveOnly(bool Value);
    bool Enabled() const { return m_Enabled; }
    void SetEnabled(bool Value);
    // Milliseconds between two calls; 0 calls on every idle pass, and the
    // passes then come one per millisecond of the clock.
    uint32_t Interval() const { return m_Interval; }
    void SetInterval(uint32_t Value);
    // Calls per second, measured over windows of at least one second.
    int32_t FrameRate() const { return m_FrameRate; }

    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TDXTimerEvent OnTimer;
    TTimerEnable OnEnable;

    // One idle pass: fires when the interval has passed and returns the
    // milliseconds until the next call is due.
    uint32_t AppIdle();

protected:
    virtual void DoActivate();
    virtual void DoDeactivate();
    virtual void DoTimer(int32_t LagCount);

private:
    void Initialize();
    void Finalize();
    void Resume();
    void Suspend();
    void AppProc(bool active);
    uint32_t DelayAfterFire() const;

    bool m_ActiveOnly = true;
    bool m_Enabled = true;
    int32_t m_FrameRate = 0;
    bool m_Initialized = false;
    uint32_t m_Interval = 1000;
    uint32_t m_Divisor = 1000;
    int32_t m_FireCount = 0;
    uint32_t m_LastFire = 0;
    uint32_t m_RateStart = 0;

    bool m_loading = false;
    int m_hook = 0;
    // Cleared on destruction: a handler may destroy the timer that calls it.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The timer as the forms place it.
class TZoTimer : public TZOTATimer {
public:
    using TZOTATimer::TZOTATimer;
};

}

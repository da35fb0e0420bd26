#pragma once

#include <atomic>
#include <memory>

// "The latest run wins": each begin() starts a run and overtakes every
// earlier one. A step of a run holds its Ticket and asks isCurrent() before it
// acts, so a completion of an overtaken or cancelled run changes nothing.
// Tickets may be checked from any thread.
class RunToken {
public:
    class Ticket {
    public:
        Ticket() = default;
        // True while no later run has begun and the run was not cancelled.
        bool isCurrent() const { return m_unbound || (m_counter && m_counter->load() == m_run); }

    private:
        friend class RunToken;
        Ticket(std::shared_ptr<std::atomic<unsigned long long>> counter, unsigned long long run)
            : m_counter(std::move(counter))
            , m_run(run) {}
        std::shared_ptr<std::atomic<unsigned long long>> m_counter;
        unsigned long long m_run = 0;
        bool m_unbound = false;
    };

    // The ticket of steps that must run to their end whatever run they
    // belong to (putting a camera setting back): nothing overtakes it.
    static Ticket unbound() {
        Ticket ticket;
        ticket.m_unbound = true;
        return ticket;
    }

    // Starts a run; holders of earlier tickets are overtaken.
    Ticket begin() { return Ticket(m_counter, ++*m_counter); }
    // Ends the current run without starting another.
    void cancel() { ++*m_counter; }
    // The ticket of the current run (current until the next begin or cancel).
    Ticket current() const { return Ticket(m_counter, m_counter->load()); }

private:
    std::shared_ptr<std::atomic<unsigned long long>> m_counter =
        std::make_shared<std::atomic<unsigned long long>>(0);
};

// Request runner against a plain socket client: both run the same exchange
// with a minimal box on loopback, in alternating rounds, and the program
// prints the runner's rate as a fraction of the plain client's, which keeps
// one buffer across exchanges as a careful C client would.
//
//   bench_link [seconds per case (default 3)] [case: 0B, 100KB, 1MB or 25MB; default all]

#include "PeakMemory.h"
#include "TestEnvironment.h"
#include "base/ZUNODefaults.h"
#include "link/runner/BaseSocketClient.h"
#include "link/runner/ReplyLimit.h"
#include "wire/WireFormat.h"

#include <QCoreApplication>
#include <QFile>
#include <QLoggingCategory>
#include <QSemaphore>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;

constexpr qint64 kKiB = 1024;
constexpr qint64 kMiB = 1024 * kKiB;
constexpr int kRoundsPerSide = 5;

Clock::duration toDuration(double seconds) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

bool sendAll(int fd, const char* data, qint64 size) {
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size_t(size), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

bool recvExactly(int fd, char* into, qint64 size) {
    while (size > 0) {
        const ssize_t n = ::recv(fd, into, size_t(size), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        into += n;
        size -= n;
    }
    return true;
}

// The box, reduced to its framing: per connection it reads the request and
// answers "2001,SIZE,0" with a prepared body, then closes. Blocking calls on
// a thread of its own, so its cost stays off the clients' thread.
class RawBox {
public:
    ~RawBox() { stop(); }

    bool start() {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_listener < 0)
            return false;
        const int one = 1;
        ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) < 0 ||
            ::listen(m_listener, 64) < 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) < 0)
            return false;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
        return true;
    }

    void stop() {
        if (!m_thread.joinable())
            return;
        m_stopping = true;
        ::shutdown(m_listener, SHUT_RDWR); // wakes the blocking accept
        m_thread.join();
        ::close(m_listener);
    }

    quint16 port() const { return m_port; }

    // Only changed while no exchange is in flight.
    void setReply(const QByteArray* reply) { m_reply = reply; }

    static QByteArray buildReply(qint64 bodySize) {
        QByteArray reply = WireFormat::encodeReplyHeader("2001", QByteArray::number(bodySize), "0");
        reply.append(QByteArray(bodySize, 'x'));
        return reply;
    }

private:
    void serve() {
        while (!m_stopping) {
            const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) {
                if (errno == EINTR || errno == ECONNABORTED)
                    continue;
                return;
            }
            answer(fd);
            ::close(fd);
        }
    }

    void answer(int fd) {
        char header[WireFormat::kHeaderSize];
        if (!recvExactly(fd, header, sizeof header))
            return;
        const qint64 length = WireFormat::parseRequestHeader({header, sizeof header}).length;
        if (length > 0) {
            std::vector<char> content(size_t(length), '\0');
            if (!recvExactly(fd, content.data(), length))
                return;
        }
        const QByteArray* reply = m_reply.load();
        sendAll(fd, reply->constData(), reply->size());
    }

    int m_listener = -1;
    quint16 m_port = 0;
    std::thread m_thread;
    std::atomic<bool> m_stopping{false};
    std::atomic<const QByteArray*> m_reply{nullptr};
};

// The baseline: the same exchange with blocking calls and nothing else, as a
// plain C client would write it. The socket has the runner's options
// (TCP_NODELAY, close-on-exec); one buffer, kept across exchanges and grown
// only when a reply needs more, takes the header and body straight from
// recv(). Returns the body size, or -1 when the exchange failed.
class RawClient {
public:
    qint64 exchange(quint16 port, const QByteArray& request) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return -1;
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        qint64 used = -1;
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            sendAll(fd, request.constData(), request.size()))
            used = readReply(fd);
        ::close(fd);
        if (used < WireFormat::kHeaderSize)
            return -1;
        const qint64 announced = WireFormat::announcedSize(
            WireFormat::parseReplyHeader({m_buffer.data(), WireFormat::kHeaderSize}).size);
        const qint64 body = used - WireFormat::kHeaderSize;
        return announced >= 0 && body != announced ? -1 : body;
    }

private:
    // Reads until the box closes; the bytes read, or -1.
    qint64 readReply(int fd) {
        qint64 used = 0;
        for (;;) {
            if (used == qint64(m_buffer.size()))
                m_buffer.resize(std::max<size_t>(m_buffer.size() * 2, 4096));
            const ssize_t n = ::recv(fd, m_buffer.data() + used, m_buffer.size() - size_t(used), 0);
            if (n > 0)
                used += n;
            else if (n == 0)
                return used;
            else if (errno != EINTR)
                return -1;
        }
    }

    std::vector<char> m_buffer;
};

// The runner's side: a command whose every exchange asks for the same reply.
class BenchCommand : public BaseSocketClient {
public:
    static BenchCommand& sharedClient() {
        static BenchCommand instance;
        return instance;
    }
    void send(RawCompletion completion) {
        startWith(QStringLiteral("1001"), SocketContent{}, std::move(completion));
    }

protected:
    // Bodies as large as a whole card file fetched into memory.
    qint64 maxReplyBytes() const override { return ReplyLimit::kFile; }
};

struct Round {
    qint64 exchanges = 0;
    double seconds = 0;
    bool failed = false;
    double rate() const { return seconds > 0 ? double(exchanges) / seconds : 0; }
};

Round rawRound(RawClient& client, quint16 port, qint64 bodySize, double seconds) {
    const QByteArray request = WireFormat::buildRequest("1001,0", {});
    Round round;
    const Clock::time_point begin = Clock::now();
    const Clock::time_point end = begin + toDuration(seconds);
    Clock::time_point now;
    do {
        if (client.exchange(port, request) != bodySize) {
            round.failed = true;
            break;
        }
        ++round.exchanges;
        now = Clock::now();
    } while (now < end);
    round.seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    return round;
}

// The runner's exchanges follow one another as a chain: each completion (on
// the link thread) starts the next, so one exchange is in flight at a time,
// as with the plain client. The chain's state is shared with the completions,
// so it outlives the last one even after the waiting thread has moved on.
class RunnerChain {
public:
    static Round run(qint64 bodySize, double seconds) {
        auto chain = std::make_shared<State>();
        chain->bodySize = bodySize;
        chain->begin = Clock::now();
        chain->end = chain->begin + toDuration(seconds);
        next(chain);
        chain->done.acquire();
        return chain->round;
    }

private:
    struct State {
        qint64 bodySize = 0;
        Clock::time_point begin;
        Clock::time_point end;
        Round round;
        QSemaphore done;
    };

    static void next(std::shared_ptr<State> chain) {
        BenchCommand::sharedClient().send(
            [chain](std::optional<QByteArray> body, OptionalError error) {
                const qint64 size = body ? body->size() : 0;
                if (error || size != chain->bodySize) {
                    std::fprintf(stderr, "runner exchange failed: %s (%lld bytes)\n",
                                 error ? qPrintable(error->description) : "wrong size",
                                 static_cast<long long>(size));
                    chain->round.failed = true;
                    finish(*chain);
                    return;
                }
                ++chain->round.exchanges;
                if (Clock::now() < chain->end)
                    next(chain);
                else
                    finish(*chain);
            });
    }

    static void finish(State& chain) {
        chain.round.seconds = std::chrono::duration<double>(Clock::now() - chain.begin).count();
        chain.done.release();
    }
};

// Peak resident memory, on Linux, from a baseline that holds no freed bodies.
struct MemoryProbe {
    static bool resetPeak() {
#ifdef __GLIBC__
        malloc_trim(0); // hand freed bodies back, so the baseline holds none
#endif
        return ::resetPeak();
    }
};

struct Peak {
    qint64 baselineKiB = -1;
    qint64 peakKiB = -1;
    void note(qint64 baseline, qint64 peak) {
        if (peak > peakKiB) {
            peakKiB = peak;
            baselineKiB = baseline;
        }
    }
};

struct Case {
    const char* name;
    qint64 bodySize;
    bool throughput; // report MB/s rather than exchanges per second
};

struct CaseResult {
    std::vector<double> raw;    // exchanges per second, one per round
    std::vector<double> runner; // same
    Peak rawPeak;
    Peak runnerPeak;
    bool failed = false;
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    if (n == 0)
        return 0;
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Rounds alternate between the two clients, and which goes first alternates
// too, so drift in the machine's load reaches both alike.
CaseResult measure(RawBox& box, const Case& c, double secondsPerCase) {
    const QByteArray reply = RawBox::buildReply(c.bodySize);
    box.setReply(&reply);
    const double roundSeconds = secondsPerCase / (2 * kRoundsPerSide);
    const bool trackMemory = c.throughput;

    // Warm up both paths (connection setup, allocator, caches); the plain
    // client's buffer reaches its size here, as the runner's allocator warms.
    RawClient client;
    rawRound(client, box.port(), c.bodySize, roundSeconds / 4);
    RunnerChain::run(c.bodySize, roundSeconds / 4);

    CaseResult result;
    for (int i = 0; i < 2 * kRoundsPerSide && !result.failed; ++i) {
        const bool runnerTurn = (i % 4 == 1 || i % 4 == 2);
        const bool tracked = trackMemory && MemoryProbe::resetPeak();
        const qint64 baseline = tracked ? statusKiB("VmRSS") : -1;
        const Round round = runnerTurn ? RunnerChain::run(c.bodySize, roundSeconds)
                                       : rawRound(client, box.port(), c.bodySize, roundSeconds);
        if (tracked) {
            Peak& peak = runnerTurn ? result.runnerPeak : result.rawPeak;
            peak.note(baseline, statusKiB("VmHWM"));
        }
        result.failed = round.failed;
        (runnerTurn ? result.runner : result.raw).push_back(round.rate());
    }
    box.setReply(nullptr);
    return result;
}

void printRates(const Case& c, const CaseResult& r) {
    const auto show = [&](const char* who, const std::vector<double>& rates) {
        const double med = median(rates);
        const double best = *std::max_element(rates.begin(), rates.end());
        if (c.throughput)
            std::printf("%-6s %-6s %9.1f MB/s median  %9.1f best   (%zu rounds)\n", c.name, who,
                        med * double(c.bodySize) / 1e6, best * double(c.bodySize) / 1e6,
                        rates.size());
        else
            std::printf("%-6s %-6s %9.0f exch/s median %9.0f best   (%zu rounds)\n", c.name, who,
                        med, best, rates.size());
    };
    show("raw", r.raw);
    show("runner", r.runner);
}

void printPeak(const char* who, const Peak& peak, qint64 bodySize) {
    if (peak.peakKiB < 0) {
        std::printf("%s: peak memory not available\n", who);
        return;
    }
    const double extraMiB = double(peak.peakKiB - peak.baselineKiB) / 1024.0;
    std::printf("%s: peak RSS %.1f MiB, %.1f MiB above the %.1f MiB before the round = %.2f "
                "body-sized buffers\n",
                who, double(peak.peakKiB) / 1024.0, extraMiB, double(peak.baselineKiB) / 1024.0,
                extraMiB * double(kMiB) / double(bodySize));
}

// Every exchange reads the box address from the preferences when it starts;
// this is that read's share of an exchange.
double addressReadMicros() {
    constexpr int kReads = 2000;
    const Clock::time_point begin = Clock::now();
    qsizetype sink = 0;
    for (int i = 0; i < kReads; ++i)
        sink += ZUNODefaults::ipAddress().size();
    const double micros = std::chrono::duration<double, std::micro>(Clock::now() - begin).count();
    return sink > 0 ? micros / kReads : 0;
}

} // namespace

int main(int argc, char** argv) {
    isolateUserStores();
    QCoreApplication app(argc, argv);
    // One log line per request would measure the terminal, not the link.
    QLoggingCategory::setFilterRules(QStringLiteral("zuno.*.info=false\nzuno.*.debug=false"));

    const double secondsPerCase = argc > 1 ? std::atof(argv[1]) : 3.0;
    if (secondsPerCase <= 0) {
        std::fprintf(stderr, "usage: %s [seconds per case] [case]\n", argv[0]);
        return 2;
    }

    RawBox box;
    if (!box.start()) {
        std::fprintf(stderr, "cannot listen on loopback\n");
        return 1;
    }
    ZUNODefaults::setIPAddress(QStringLiteral("127.0.0.1:%1").arg(box.port()));

    const Case cases[] = {
        {"0B", 0, false},
        {"100KB", 100 * kKiB, false},
        {"1MB", kMiB, false},
        {"25MB", 25 * kMiB, true},
    };
    std::printf("box address read from the preferences: %.1f us (part of every runner exchange)\n",
                addressReadMicros());
    std::printf("bodies: 0B = 0, 100KB = %lld, 1MB = %lld, 25MB = %lld bytes; rates are medians "
                "of %d rounds per client, the two clients alternating\n",
                static_cast<long long>(100 * kKiB), static_cast<long long>(kMiB),
                static_cast<long long>(25 * kMiB), kRoundsPerSide);
    const QByteArray only = argc > 2 ? QByteArray(argv[2]) : QByteArray();
    std::vector<std::pair<const Case*, CaseResult>> results;
    for (const Case& c : cases) {
        if (!only.isEmpty() && only != c.name)
            continue;
        results.emplace_back(&c, measure(box, c, secondsPerCase));
        if (results.back().second.failed) {
            std::fprintf(stderr, "case %s failed\n", c.name);
            return 1;
        }
        printRates(c, results.back().second);
        std::fflush(stdout);
    }
    box.stop();
    if (results.empty()) {
        std::fprintf(stderr, "no case named %s\n", only.constData());
        return 2;
    }

    for (const auto& [c, r] : results) {
        if (!c->throughput)
            continue;
        printPeak("25MB runner", r.runnerPeak, c->bodySize);
        printPeak("25MB raw", r.rawPeak, c->bodySize);
    }
    std::printf("ratio link SIZE = runner exchanges/s over the plain blocking client's (one "
                "buffer reused across exchanges, read into straight from recv, TCP_NODELAY as "
                "the runner), same box, same run\n");
    for (const auto& [c, r] : results)
        std::printf("ratio link %s %.3f\n", c->name, median(r.runner) / median(r.raw));
    for (const auto& [c, r] : results) {
        if (c->throughput && r.runnerPeak.peakKiB >= 0)
            std::printf("peak %s %.1f\n", c->name, double(r.runnerPeak.peakKiB) / 1024.0);
    }
    return 0;
}

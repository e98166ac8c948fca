#pragma once
// A TCP client connection with its own receive thread. It connects without blocking the
// caller, cuts the incoming stream into frames on the receive thread and hands each one to
// a callback, and sends whole frames from any thread under the process-wide send lock. It
// knows nothing of what the messages mean.
//
// States: -1 closed, 0 opening (Open in progress), 1 connected. "Connected" means that the
// connection attempt was started and the receive thread runs; a refused or unreachable
// server moves the state from 1 to -1 shortly after, when the receive thread ends.
//
// The receive thread calls the virtual Worker(): a subclass closes the connection and
// ends the thread (Close, CloseThread) in its own destructor.
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "net/Packet.h"

// Held for the duration of every send of both sockets, so frames sent from different
// threads (main thread, heartbeat) never interleave on a connection.
extern std::mutex g_MutexSend;

class CClientSocket {
public:
    enum State { STATE_CLOSED = -1, STATE_OPENING = 0, STATE_CONNECTED = 1 };
    static constexpr int DEFAULT_BUFFER_SIZE = 32768;
    static constexpr int HOST_CAPACITY = 64;  // host names of at most 63 characters

    using ConnectCompleteCallback = std::function<void(CClientSocket*)>;
    using SendCompleteCallback = std::function<void(CClientSocket*, int count)>;
    using RecvCompleteCallback = std::function<void(CClientSocket*, const char* frame, int length)>;
    using DisconnectCallback = std::function<void(CClientSocket*)>;
    using ErrorCallback = std::function<void(CClientSocket*, int kind, int errorNumber)>;

    CClientSocket();
    virtual ~CClientSocket();
    CClientSocket(const CClientSocket&) = delete;
    CClientSocket& operator=(const CClientSocket&) = delete;

    // Sends one whole frame: `len` must be the packet's body length + 16. Returns the
    // number of bytes sent, -1 when the system refused the send (for example while the
    // connection is still being set up) or `len` does not match the frame, and 0 without
    // sending when the socket is not connected or `len` <= 0.
    virtual int Send(_TPacket* packet, int len);

    // Stores host and port and opens the connection. Returns 1 and changes nothing when a
    // connection exists or is being opened, -1 for a host longer than 63 characters,
    // otherwise what Open returns.
    int Connect(const char* host, int port);
    // Stores host and port without connecting (the social server is opened on demand).
    // Returns false, changing nothing, for a host longer than 63 characters.
    bool SetAddress(const char* host, int port);
    // Opens a connection to the stored host and port: 0 when an attempt was started, 1
    // without doing anything when the state is not -1, -1 on failure (state -1).
    int Open();
    // Closes the connection: state -1, the connection shut down in both directions, the
    // disconnect callback called. Returns at once when already closed. Safe from any thread.
    void Close();
    // Starts the receive thread for the current descriptor (at most 3 tries): 1 when a
    // thread was started, 0 otherwise.
    int OpenThread();
    // Waits at most 2 seconds for the receive thread to end and forgets it: 1 when there
    // was one, 0 otherwise.
    int CloseThread();

    int GetState() const;
    int GetSocketBufferSize() const;
    int GetUserBufferSize() const;
    // Take effect at the next Open. The user buffer size bounds the longest frame that can
    // be received (size - 1 bytes).
    void SetSocketBufferSize(int size);
    void SetUserBufferSize(int size);
    const char* GetHost() const { return m_szHost; }  // main thread
    int GetPort() const { return m_nPort; }

    // Install the callbacks before the first Connect; the receive thread calls them.
    void SetConnectCompleteCallback(ConnectCompleteCallback cb) { m_fnConnectComplete = std::move(cb); }
    void SetSendCompleteCallback(SendCompleteCallback cb) { m_fnSendComplete = std::move(cb); }
    void SetRecvCompleteCallback(RecvCompleteCallback cb) { m_fnRecvComplete = std::move(cb); }
    void SetDisconnectCallback(DisconnectCallback cb) { m_fnDisconnect = std::move(cb); }
    void SetErrorCallback(ErrorCallback cb) { m_fnError = std::move(cb); }

protected:
    // The receive loop, run on the receive thread.
    virtual void Worker();

private:
    struct ReceiveSession;

    int StartThreadLocked(int descriptor);  // m_mutex held
    int EndThread(bool bounded);
    bool StoreAddress(const char* host, int port);
    void FinishReceive(const std::shared_ptr<ReceiveSession>& session, int errorNumber);

    // The session of the receive thread running on the calling thread (set before Worker).
    static thread_local std::shared_ptr<ReceiveSession> t_pCurrentSession;

    mutable std::mutex m_mutex;               // guards state, descriptor and the session
    std::condition_variable m_condThreadEnd;  // signalled when a receive thread ends
    std::thread m_thread;                     // not joinable when no thread was started
    int m_nSocket = -1;
    int m_nState = STATE_CLOSED;
    int m_nSocketBufferSize = DEFAULT_BUFFER_SIZE;
    int m_nUserBufferSize = DEFAULT_BUFFER_SIZE;
    std::shared_ptr<ReceiveSession> m_pSession;  // the receive thread's descriptor and flags
    char m_szHost[HOST_CAPACITY] = {};
    int m_nPort = 0;

    ConnectCompleteCallback m_fnConnectComplete;
    SendCompleteCallback m_fnSendComplete;  // kept for the callers that install it; never called
    RecvCompleteCallback m_fnRecvComplete;
    DisconnectCallback m_fnDisconnect;
    ErrorCallback m_fnError;
};

// Richards: an operating-system task scheduler simulation; method calls, fields, linked lists.
const ID_IDLE = 0; const ID_WORKER = 1; const ID_HANDLER_A = 2; const ID_HANDLER_B = 3;
const ID_DEVICE_A = 4; const ID_DEVICE_B = 5; const NUMBER_OF_IDS = 6;
const KIND_DEVICE = 0; const KIND_WORK = 1; const DATA_SIZE = 4;
const RUNNING = 0; const RUNNABLE = 1; const SUSPENDED = 2; const HELD = 4;
const SUSPENDED_RUNNABLE = 3;

class Packet {
    link = null; id = 0; kind = 0; a1 = 0; a2 = null;
    constructor(l, i, k) { link = l; id = i; kind = k; a2 = array(DATA_SIZE, 0); }
    function addTo(queue) {
        link = null;
        if (queue == null) return this;
        local next = queue, peek;
        while ((peek = next.link) != null) next = peek;
        next.link = this;
        return queue;
    }
}

class Tcb {
    link = null; id = 0; priority = 0; queue = null; task = null; state = 0;
    constructor(l, i, p, q, t) {
        link = l; id = i; priority = p; queue = q; task = t;
        state = q == null ? SUSPENDED : SUSPENDED_RUNNABLE;
    }
    function isHeldOrSuspended() { return (state & HELD) != 0 || state == SUSPENDED; }
    function run() {
        local packet = null;
        if (state == SUSPENDED_RUNNABLE) {
            packet = queue;
            queue = packet.link;
            state = queue == null ? RUNNING : RUNNABLE;
        }
        return task.run(packet);
    }
    function checkPriorityAdd(t, packet) {
        if (queue == null) {
            queue = packet;
            state = state | RUNNABLE;
            if (priority > t.priority) return this;
        } else {
            queue = packet.addTo(queue);
        }
        return t;
    }
}

class Scheduler {
    queueCount = 0; holdCount = 0; blocks = null; list = null; current = null; currentId = 0;
    constructor() { blocks = array(NUMBER_OF_IDS, null); }
    function addTask(id, priority, queue, task) {
        current = Tcb(list, id, priority, queue, task);
        list = current;
        blocks[id] = current;
    }
    function schedule() {
        current = list;
        while (current != null) {
            if (current.isHeldOrSuspended()) {
                current = current.link;
            } else {
                currentId = current.id;
                current = current.run();
            }
        }
    }
    function release(id) {
        local tcb = blocks[id];
        if (tcb == null) return tcb;
        tcb.state = tcb.state & ~HELD;
        return tcb.priority > current.priority ? tcb : current;
    }
    function holdCurrent() {
        holdCount++;
        current.state = current.state | HELD;
        return current.link;
    }
    function suspendCurrent() {
        current.state = current.state | SUSPENDED;
        return current;
    }
    function queue(packet) {
        local t = blocks[packet.id];
        if (t == null) return t;
        queueCount++;
        packet.link = null;
        packet.id = currentId;
        return t.checkPriorityAdd(current, packet);
    }
}

class IdleTask {
    s = null; v1 = 0; count = 0;
    constructor(sched, v, c) { s = sched; v1 = v; count = c; }
    function run(packet) {
        count--;
        if (count == 0) return s.holdCurrent();
        if ((v1 & 1) == 0) {
            v1 = v1 >> 1;
            return s.release(ID_DEVICE_A);
        }
        v1 = (v1 >> 1) ^ 0xD008;
        return s.release(ID_DEVICE_B);
    }
}

class DeviceTask {
    s = null; v1 = null;
    constructor(sched) { s = sched; }
    function run(packet) {
        if (packet == null) {
            if (v1 == null) return s.suspendCurrent();
            local v = v1;
            v1 = null;
            return s.queue(v);
        }
        v1 = packet;
        return s.holdCurrent();
    }
}

class WorkerTask {
    s = null; v1 = 0; v2 = 0;
    constructor(sched, a, b) { s = sched; v1 = a; v2 = b; }
    function run(packet) {
        if (packet == null) return s.suspendCurrent();
        v1 = v1 == ID_HANDLER_A ? ID_HANDLER_B : ID_HANDLER_A;
        packet.id = v1;
        packet.a1 = 0;
        for (local i = 0; i < DATA_SIZE; i++) {
            v2++;
            if (v2 > 26) v2 = 1;
            packet.a2[i] = v2;
        }
        return s.queue(packet);
    }
}

class HandlerTask {
    s = null; v1 = null; v2 = null;
    constructor(sched) { s = sched; }
    function run(packet) {
        if (packet != null) {
            if (packet.kind == KIND_WORK) v1 = packet.addTo(v1);
            else v2 = packet.addTo(v2);
        }
        if (v1 != null) {
            local count = v1.a1;
            if (count < DATA_SIZE) {
                if (v2 != null) {
                    local v = v2;
                    v2 = v2.link;
                    v.a1 = v1.a2[count];
                    v1.a1 = count + 1;
                    return s.queue(v);
                }
            } else {
                local v = v1;
                v1 = v1.link;
                return s.queue(v);
            }
        }
        return s.suspendCurrent();
    }
}

function richards() {
    local s = Scheduler();
    s.addTask(ID_IDLE, 0, null, IdleTask(s, 1, 1000));
    s.current.state = RUNNING;
    local q = Packet(Packet(null, ID_WORKER, KIND_WORK), ID_WORKER, KIND_WORK);
    s.addTask(ID_WORKER, 1000, q, WorkerTask(s, ID_HANDLER_A, 0));
    q = Packet(Packet(Packet(null, ID_DEVICE_A, KIND_DEVICE), ID_DEVICE_A, KIND_DEVICE), ID_DEVICE_A, KIND_DEVICE);
    s.addTask(ID_HANDLER_A, 2000, q, HandlerTask(s));
    q = Packet(Packet(Packet(null, ID_DEVICE_B, KIND_DEVICE), ID_DEVICE_B, KIND_DEVICE), ID_DEVICE_B, KIND_DEVICE);
    s.addTask(ID_HANDLER_B, 3000, q, HandlerTask(s));
    s.addTask(ID_DEVICE_A, 4000, null, DeviceTask(s));
    s.addTask(ID_DEVICE_B, 5000, null, DeviceTask(s));
    s.schedule();
    return [s.queueCount, s.holdCount];
}

local queued = 0, held = 0;
for (local i = 0; i < 400; i++) {
    local r = richards();
    queued += r[0];
    held += r[1];
}
print("richards " + queued + " " + held + "\n");

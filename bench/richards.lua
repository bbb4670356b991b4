-- Richards: an operating-system task scheduler simulation; method calls, fields, linked lists.
local ID_IDLE, ID_WORKER, ID_HANDLER_A, ID_HANDLER_B, ID_DEVICE_A, ID_DEVICE_B = 0, 1, 2, 3, 4, 5
local KIND_DEVICE, KIND_WORK, DATA_SIZE = 0, 1, 4
local RUNNING, RUNNABLE, SUSPENDED, HELD, SUSPENDED_RUNNABLE = 0, 1, 2, 4, 3

local Packet = {}
Packet.__index = Packet
function Packet.new(l, i, k)
    return setmetatable({link = l, id = i, kind = k, a1 = 0, a2 = {0, 0, 0, 0}}, Packet)
end
function Packet:addTo(queue)
    self.link = nil
    if queue == nil then return self end
    local next = queue
    local peek = next.link
    while peek ~= nil do next = peek; peek = next.link end
    next.link = self
    return queue
end

local Tcb = {}
Tcb.__index = Tcb
function Tcb.new(l, i, p, q, t)
    return setmetatable({link = l, id = i, priority = p, queue = q, task = t,
                         state = q == nil and SUSPENDED or SUSPENDED_RUNNABLE}, Tcb)
end
function Tcb:isHeldOrSuspended() return (self.state & HELD) ~= 0 or self.state == SUSPENDED end
function Tcb:run()
    local packet = nil
    if self.state == SUSPENDED_RUNNABLE then
        packet = self.queue
        self.queue = packet.link
        self.state = self.queue == nil and RUNNING or RUNNABLE
    end
    return self.task:run(packet)
end
function Tcb:checkPriorityAdd(t, packet)
    if self.queue == nil then
        self.queue = packet
        self.state = self.state | RUNNABLE
        if self.priority > t.priority then return self end
    else
        self.queue = packet:addTo(self.queue)
    end
    return t
end

local Scheduler = {}
Scheduler.__index = Scheduler
function Scheduler.new()
    return setmetatable({queueCount = 0, holdCount = 0, blocks = {}, list = nil, current = nil,
                         currentId = 0}, Scheduler)
end
function Scheduler:addTask(id, priority, queue, task)
    self.current = Tcb.new(self.list, id, priority, queue, task)
    self.list = self.current
    self.blocks[id] = self.current
end
function Scheduler:schedule()
    self.current = self.list
    while self.current ~= nil do
        if self.current:isHeldOrSuspended() then
            self.current = self.current.link
        else
            self.currentId = self.current.id
            self.current = self.current:run()
        end
    end
end
function Scheduler:release(id)
    local tcb = self.blocks[id]
    if tcb == nil then return tcb end
    tcb.state = tcb.state & ~HELD
    if tcb.priority > self.current.priority then return tcb end
    return self.current
end
function Scheduler:holdCurrent()
    self.holdCount = self.holdCount + 1
    self.current.state = self.current.state | HELD
    return self.current.link
end
function Scheduler:suspendCurrent()
    self.current.state = self.current.state | SUSPENDED
    return self.current
end
function Scheduler:queue(packet)
    local t = self.blocks[packet.id]
    if t == nil then return t end
    self.queueCount = self.queueCount + 1
    packet.link = nil
    packet.id = self.currentId
    return t:checkPriorityAdd(self.current, packet)
end

local IdleTask = {}
IdleTask.__index = IdleTask
function IdleTask.new(s, v, c) return setmetatable({s = s, v1 = v, count = c}, IdleTask) end
function IdleTask:run(packet)
    self.count = self.count - 1
    if self.count == 0 then return self.s:holdCurrent() end
    if (self.v1 & 1) == 0 then
        self.v1 = self.v1 >> 1
        return self.s:release(ID_DEVICE_A)
    end
    self.v1 = (self.v1 >> 1) ~ 0xD008
    return self.s:release(ID_DEVICE_B)
end

local DeviceTask = {}
DeviceTask.__index = DeviceTask
function DeviceTask.new(s) return setmetatable({s = s, v1 = nil}, DeviceTask) end
function DeviceTask:run(packet)
    if packet == nil then
        if self.v1 == nil then return self.s:suspendCurrent() end
        local v = self.v1
        self.v1 = nil
        return self.s:queue(v)
    end
    self.v1 = packet
    return self.s:holdCurrent()
end

local WorkerTask = {}
WorkerTask.__index = WorkerTask
function WorkerTask.new(s, a, b) return setmetatable({s = s, v1 = a, v2 = b}, WorkerTask) end
function WorkerTask:run(packet)
    if packet == nil then return self.s:suspendCurrent() end
    self.v1 = self.v1 == ID_HANDLER_A and ID_HANDLER_B or ID_HANDLER_A
    packet.id = self.v1
    packet.a1 = 0
    for i = 1, DATA_SIZE do
        self.v2 = self.v2 + 1
        if self.v2 > 26 then self.v2 = 1 end
        packet.a2[i] = self.v2
    end
    return self.s:queue(packet)
end

local HandlerTask = {}
HandlerTask.__index = HandlerTask
function HandlerTask.new(s) return setmetatable({s = s, v1 = nil, v2 = nil}, HandlerTask) end
function HandlerTask:run(packet)
    if packet ~= nil then
        if packet.kind == KIND_WORK then self.v1 = packet:addTo(self.v1)
        else self.v2 = packet:addTo(self.v2) end
    end
    if self.v1 ~= nil then
        local count = self.v1.a1
        if count < DATA_SIZE then
            if self.v2 ~= nil then
                local v = self.v2
                self.v2 = self.v2.link
                v.a1 = self.v1.a2[count + 1]
                self.v1.a1 = count + 1
                return self.s:queue(v)
            end
        else
            local v = self.v1
            self.v1 = self.v1.link
            return self.s:queue(v)
        end
    end
    return self.s:suspendCurrent()
end

local function richards()
    local s = Scheduler.new()
    s:addTask(ID_IDLE, 0, nil, IdleTask.new(s, 1, 1000))
    s.current.state = RUNNING
    local q = Packet.new(Packet.new(nil, ID_WORKER, KIND_WORK), ID_WORKER, KIND_WORK)
    s:addTask(ID_WORKER, 1000, q, WorkerTask.new(s, ID_HANDLER_A, 0))
    q = Packet.new(Packet.new(Packet.new(nil, ID_DEVICE_A, KIND_DEVICE), ID_DEVICE_A, KIND_DEVICE), ID_DEVICE_A, KIND_DEVICE)
    s:addTask(ID_HANDLER_A, 2000, q, HandlerTask.new(s))
    q = Packet.new(Packet.new(Packet.new(nil, ID_DEVICE_B, KIND_DEVICE), ID_DEVICE_B, KIND_DEVICE), ID_DEVICE_B, KIND_DEVICE)
    s:addTask(ID_HANDLER_B, 3000, q, HandlerTask.new(s))
    s:addTask(ID_DEVICE_A, 4000, nil, DeviceTask.new(s))
    s:addTask(ID_DEVICE_B, 5000, nil, DeviceTask.new(s))
    s:schedule()
    return s.queueCount, s.holdCount
end

local queued, held = 0, 0
for i = 1, 400 do
    local q, h = richards()
    queued = queued + q
    held = held + h
end
print("richards " .. queued .. " " .. held)

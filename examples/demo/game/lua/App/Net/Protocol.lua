-- The demo server's messages (docs/devserver-protocol.md), built on the framework's ByteBuffer.
local ByteBuffer = Tavrin.ByteBuffer

local Protocol = {
    Echo = 1, LoginRequest = 2, LoginReply = 3, ChatSend = 4, ChatNotify = 5,
    Ping = 6, Pong = 7, ErrorReply = 99,
}

function Protocol.echo(text)
    local b = ByteBuffer.New()
    b:WriteInt(Protocol.Echo)
    b:WriteString(text)
    return b
end

function Protocol.login(account, password)
    local b = ByteBuffer.New()
    b:WriteInt(Protocol.LoginRequest)
    b:WriteString(account)
    b:WriteString(password)
    return b
end

function Protocol.chat(text)
    local b = ByteBuffer.New()
    b:WriteInt(Protocol.ChatSend)
    b:WriteString(text)
    return b
end

function Protocol.ping(clientTime)
    local b = ByteBuffer.New()
    b:WriteInt(Protocol.Ping)
    b:WriteLong(clientTime)
    return b
end

-- Reads one received payload into a plain table.
function Protocol.decode(buffer)
    local id = buffer:ReadInt()
    if id == Protocol.Echo then
        return { id = id, text = buffer:ReadString() }
    elseif id == Protocol.LoginReply then
        return { id = id, code = buffer:ReadInt(), playerId = tostring(buffer:ReadLong()),
                 nickname = buffer:ReadString(), message = buffer:ReadString() }
    elseif id == Protocol.ChatNotify then
        return { id = id, from = buffer:ReadString(), text = buffer:ReadString() }
    elseif id == Protocol.Pong then
        return { id = id, clientTime = buffer:ReadLong(), serverTime = buffer:ReadLong() }
    elseif id == Protocol.ErrorReply then
        return { id = id, request = buffer:ReadInt(), reason = buffer:ReadString() }
    end
    return { id = id }
end

return Protocol

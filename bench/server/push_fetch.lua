-- wrk script: FetchPushMessages for a random one of DEVICES seeded devices
-- (tokens "bench-device-N"), acknowledging up to AFTER, with a session cookie
-- (COOKIE).
wrk.method = "POST"
wrk.headers["Content-Type"] = "application/x-www-form-urlencoded"
wrk.headers["Cookie"] = os.getenv("COOKIE")
local devices = tonumber(os.getenv("DEVICES") or "10000")
local after = os.getenv("AFTER") or "0"

function setup(thread)
  thread:set("seed", math.random(1, 1000000))
end

function init()
  math.randomseed(seed or os.time())
end

function request()
  local n = math.random(1, devices)
  return wrk.format(nil, nil, nil,
    "version=bench&Token=bench-device-" .. n .. "&After=" .. after)
end

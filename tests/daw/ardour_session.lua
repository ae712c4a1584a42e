-- Runs inside Ardour's headless Lua session tool (ardour7-lua) on the Dummy backend.
-- create: a new session with one stereo track and the plug-in on it; plays, turns Drive while
--         playing, checks the latency Ardour sees, saves and closes.
-- reopen: loads that session from disk, checks that it plays and that the plug-in, Drive and the
--         latency came back, and saves a snapshot "reopened" holding the plug-in's state.
-- Arguments: PHASE FOLDER FORMAT PLUGIN_ID EXPECTED_LATENCY DRIVE_FRACTION
-- Prints one "ok:" or "FAIL:" line per check; a failed check ends the script with an error, so the
-- tool exits non-zero.

local phase, folder, format, pluginId = arg[1], arg[2], arg[3], arg[4]
local expectedLatency, driveFraction = tonumber (arg[5]), tonumber (arg[6])
local sessionName = "round-trip"
local trackName = "Saturator"

local function check (what, condition)
	if condition then
		print ("ok: " .. what)
	else
		print ("FAIL: " .. what)
		error ("check failed: " .. what, 0)
	end
end

-- Drive is a plug-in parameter in the VST3 and a patch property in the LV2 bundle; both carry
-- the label the plug-in gives them.
local function findControl (processor, label)
	local automatable = processor:to_automatable ()
	for parameter in automatable:all_automatable_params ():iter () do
		local control = automatable:automation_control (parameter, false)
		if not control:isnil () and control:desc ().label == label then
			return control
		end
	end
	return nil
end

local function play (seconds)
	local start = Session:transport_sample ()
	Session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
	sleep (seconds)
	Session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
	sleep (0.2)
	return Session:transport_sample () - start
end

-- The Dummy backend runs in real time, so half a second moves the playhead by about 24000 samples.
local function checkPlays ()
	local moved = play (0.5)
	check ("the session played (the playhead moved " .. moved .. " samples)", moved > 4800)
end

local function checkLatency (insert)
	local latency = insert:signal_latency ()
	check ("Ardour sees a latency of " .. latency .. " samples (expected " .. expectedLatency .. ")",
	       latency == expectedLatency)
end

if phase == "create" then
	check ("a new session opens at 48 kHz", create_session (folder, sessionName, 48000) ~= nil)
	local track = Session:new_audio_track (2, 2, nil, 1, trackName, ARDOUR.PresentationInfo.max_order,
	                                       ARDOUR.TrackMode.Normal, true):front ()
	check ("a stereo track was added", not track:isnil ())

	local processor = ARDOUR.LuaAPI.new_plugin (Session, pluginId, ARDOUR.PluginType[format], "")
	check ("Ardour finds and loads the " .. format .. " plug-in " .. pluginId, not processor:isnil ())
	check ("the plug-in sits on the track", track:add_processor_by_index (processor, 0, nil, true) == 0)

	local drive = findControl (processor, "Drive")
	check ("the plug-in shows a Drive control", drive ~= nil)
	checkPlays ()

	local range = drive:desc ()
	local target = range.lower + driveFraction * (range.upper - range.lower)
	Session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
	sleep (0.2)
	drive:set_value (target, PBD.GroupControlDisposition.NoGroup)
	sleep (0.3)
	Session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
	sleep (0.2)
	check ("Drive was turned to " .. target .. " while playing", math.abs (drive:get_value () - target) < 1e-4 * (range.upper - range.lower))

	checkLatency (processor:to_insert ())
	check ("the session saves", Session:save_state ("", false, false, false, false, false) == 0)
	close_session ()
	print ("ok: the session closed")
elseif phase == "reopen" then
	check ("the saved session opens again", load_session (folder, sessionName) ~= nil)
	local track = Session:route_by_name (trackName)
	check ("the track came back", not track:isnil ())
	local processor = track:nth_plugin (0)
	check ("the plug-in came back on the track", not processor:isnil () and processor:name () == "Orvane Saturator")

	checkPlays ()

	local drive = findControl (processor, "Drive")
	check ("the plug-in shows a Drive control", drive ~= nil)
	local range = drive:desc ()
	local target = range.lower + driveFraction * (range.upper - range.lower)
	if format == "VST3" then
		check ("Drive came back as " .. drive:get_value () .. " (saved " .. target .. ")",
		       math.abs (drive:get_value () - target) < 1e-4 * (range.upper - range.lower))
	else
		-- An LV2 plug-in reports its restored properties as patch messages, which only Ardour's
		-- GUI passes on to the controls; the driver checks the plug-in's own state in the snapshot.
		print ("note: without its GUI, Ardour's Drive control shows " .. drive:get_value ())
	end

	checkLatency (processor:to_insert ())
	check ("the reopened session saves as a snapshot",
	       Session:save_state ("reopened", false, false, false, false, false) == 0)
	close_session ()
	print ("ok: the session closed")
else
	error ("unknown phase " .. tostring (phase), 0)
end

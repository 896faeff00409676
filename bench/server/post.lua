-- wrk script: POST the game's form fields with a session cookie (COOKIE).
wrk.method = "POST"
wrk.body = "version=bench&device=wrk&interface=Linux"
wrk.headers["Content-Type"] = "application/x-www-form-urlencoded"
wrk.headers["Cookie"] = os.getenv("COOKIE")

-- Database of the local backend stand-in: the cloud form of every synced
-- table, the accounts and sessions of the stand-in's sign-in, the records of
-- the file store, the row-level policies that keep companies apart, and the
-- stored procedures the program calls.
--
-- Loaded by devbackend-ctl.sh into a fresh database owned by devbackend_owner,
-- connected as that role. The roles themselves are created by the script:
--   devbackend_owner  owns every object; the server connects as it and uses it
--                     directly only for sign-in, file records and resets.
--   devbackend_api    has no login; every REST request and procedure call runs
--                     as it (SET LOCAL ROLE), so the policies below apply.
-- Per request the server sets request.company_code, request.user_id and
-- request.session_id (transaction-local) from the verified access token.
--
-- Cloud tables differ from the local ones: date-times are `timestamp without
-- time zone` (the program sends local ISO texts), booleans are boolean, file
-- columns hold object paths, two child tables carry company_code, and no
-- reference between tables is enforced (rows arrive in any order, as on the
-- devices).

\set ON_ERROR_STOP on
SET client_min_messages = warning;

CREATE SCHEMA auth;
CREATE SCHEMA storage;

-- Request context -----------------------------------------------------------

CREATE FUNCTION auth.request_company() RETURNS text
LANGUAGE sql STABLE AS $$
  SELECT coalesce(current_setting('request.company_code', true), '')
$$;

CREATE FUNCTION auth.is_signed_in() RETURNS boolean
LANGUAGE sql STABLE AS $$
  SELECT coalesce(current_setting('request.user_id', true), '') <> ''
$$;

CREATE FUNCTION auth.is_operator() RETURNS boolean
LANGUAGE sql STABLE AS $$
  SELECT auth.is_signed_in() AND auth.request_company() = 'SUPERADMIN'
$$;

CREATE FUNCTION auth.may_access_company(code text) RETURNS boolean
LANGUAGE sql STABLE AS $$
  SELECT auth.is_operator()
      OR (auth.is_signed_in() AND auth.request_company() <> '' AND code = auth.request_company())
$$;

-- Accounts of the stand-in's sign-in ---------------------------------------

-- One account per company and login e-mail (the operator's under the company
-- code SUPERADMIN). source_secret is the stored password hash that the
-- account was last verified against; the session stays valid while the
-- synced row still holds it.
CREATE TABLE auth.users (
  id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  email text NOT NULL UNIQUE,
  encrypted_password text NOT NULL,
  company_code text NOT NULL,
  login_email text NOT NULL,
  app_role text NOT NULL,
  source_secret text,
  created_at timestamptz NOT NULL DEFAULT now(),
  updated_at timestamptz NOT NULL DEFAULT now(),
  last_sign_in_at timestamptz,
  UNIQUE (company_code, login_email)
);

CREATE TABLE auth.sessions (
  id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  user_id uuid NOT NULL REFERENCES auth.users (id) ON DELETE CASCADE,
  created_at timestamptz NOT NULL DEFAULT now(),
  revoked_at timestamptz
);

-- Refresh tokens are kept only as their SHA-256; each is usable once.
CREATE TABLE auth.refresh_tokens (
  token_hash text PRIMARY KEY,
  session_id uuid NOT NULL REFERENCES auth.sessions (id) ON DELETE CASCADE,
  created_at timestamptz NOT NULL DEFAULT now(),
  used_at timestamptz
);

-- File store records ----------------------------------------------------------

-- An upload URL was handed out; the bytes wait under pending/ until commit.
CREATE TABLE storage.pending_uploads (
  path text PRIMARY KEY,
  content_type text NOT NULL,
  size bigint NOT NULL,
  requested_by uuid,
  requested_at timestamptz NOT NULL DEFAULT now()
);

-- A committed object, readable through download URLs.
CREATE TABLE storage.objects (
  path text PRIMARY KEY,
  bucket text NOT NULL,
  content_type text NOT NULL,
  size bigint NOT NULL,
  committed_by uuid,
  committed_at timestamptz NOT NULL DEFAULT now()
);

-- Synced tables, in the order the program pulls them ------------------------

CREATE TABLE public.company_licenses (
  id bigint PRIMARY KEY,
  company_code text NOT NULL UNIQUE,
  company_name text NOT NULL,
  activated_at timestamp without time zone NOT NULL,
  admin_email text,
  admin_password text,
  demo_rows jsonb,
  deletion_scheduled_for timestamp without time zone
);

CREATE TABLE public.clients (
  id bigint PRIMARY KEY,
  company_code text NOT NULL DEFAULT 'DEMO',
  name text NOT NULL,
  address text,
  city text,
  province text,
  latitude double precision,
  longitude double precision,
  phone text,
  contact_name text,
  contact_phone text,
  qr_code_required boolean NOT NULL DEFAULT false,
  notice_hours bigint NOT NULL DEFAULT 24,
  login_email text,
  login_password text,
  notes text,
  language text,
  created_at timestamp without time zone NOT NULL DEFAULT LOCALTIMESTAMP
);

CREATE TABLE public.client_contract_stations (
  id bigint PRIMARY KEY,
  company_code text NOT NULL DEFAULT 'DEMO',
  client_id bigint NOT NULL,
  activity_type text NOT NULL,
  station_code text NOT NULL,
  label text NOT NULL,
  article_code text,
  qr_code_value text,
  created_at timestamp without time zone NOT NULL DEFAULT LOCALTIMESTAMP,
  UNIQUE (client_id, activity_type, station_code)
);

CREATE TABLE public.technicians (
  id bigint PRIMARY KEY,
  company_code text NOT NULL DEFAULT 'DEMO',
  full_name text NOT NULL,
  technician_code text NOT NULL,
  phone_number text,
  login_email text,
  login_password text,
  hire_date timestamp without time zone,
  is_active boolean NOT NULL DEFAULT true,
  created_at timestamp without time zone NOT NULL DEFAULT LOCALTIMESTAMP
);

CREATE TABLE public.technician_attendances (
  id bigint PRIMARY KEY,
  company_code text NOT NULL DEFAULT 'DEMO',
  technician_id bigint NOT NULL,
  technician_name text NOT NULL,
  clock_in_at timestamp without time zone NOT NULL,
  clock_in_rounded timestamp without time zone NOT NULL,
  clock_out_at timestamp without time zone,
  clock_out_rounded timestamp without time zone,
  break_minutes bigint NOT NULL DEFAULT 0,
  created_at timestamp without time zone NOT NULL DEFAULT LOCALTIMESTAMP
);

CREATE TABLE public.technician_expenses (
  id bigint PRIMARY KEY,
  company_code text NOT NULL DEFAULT 'DEMO',
  attendance_id bigint NOT NULL,
  technician_id bigint NOT NULL,
  amount double precision NOT NULL,
  description text,
  reimbursed boolean NOT NULL DEFAULT false,
  reimbursed_at timestamp without time zone,
  created_at timestamp without time zone NOT NULL DEFAULT LOCALTIMESTAMP
);

CREATE TABLE public.interventions (
  id bigint PRIMARY KEY,
  company_code text NOT NULL DEFAULT 'DEMO',
  client_id bigint,
  client_name text NOT NULL,
  client_address text,
  client_contact_name text,
  client_contact_phone text,
  qr_code_required boolean NOT NULL DEFAULT false,
  assigned_technician text,
  scheduled_at timestamp without time zone,
  office_notes text,
  start_latitude double precision,
  start_longitude double precision,
  started_at timestamp without time zone,
  end_latitude double precision,
  end_longitude double precision,
  ended_at timestamp without time zone,
  technician_notes text,
  technician_signature_path text,
  client_signature_path text,
  pdf_remote_path text,
  status text NOT NULL DEFAULT 'inProgress',
  approval_status text NOT NULL DEFAULT 'notSubmitted',
  approved_at timestamp without time zone,
  rejection_note text,
  created_at timestamp without time zone NOT NULL DEFAULT LOCALTIMESTAMP,
  completed_at timestamp without time zone
);

CREATE TABLE public.intervention_activities (
  id bigint PRIMARY KEY,
  intervention_id bigint NOT NULL,
  activity_type text NOT NULL,
  completed boolean NOT NULL DEFAULT false,
  completed_at timestamp without time zone,
  note text,
  selected_article_code text,
  UNIQUE (intervention_id, activity_type)
);

CREATE TABLE public.custom_activity_types (
  id bigint PRIMARY KEY,
  company_code text NOT NULL,
  name text NOT NULL,
  default_article_code text,
  sort_order bigint NOT NULL DEFAULT 0,
  archived boolean NOT NULL DEFAULT false,
  created_at timestamp without time zone NOT NULL DEFAULT LOCALTIMESTAMP,
  updated_at timestamp without time zone NOT NULL DEFAULT LOCALTIMESTAMP
);

CREATE TABLE public.intervention_custom_activities (
  id bigint PRIMARY KEY,
  intervention_id bigint NOT NULL,
  custom_activity_id bigint NOT NULL,
  name text NOT NULL,
  completed boolean NOT NULL DEFAULT false,
  completed_at timestamp without time zone,
  note text,
  selected_article_code text,
  UNIQUE (intervention_id, custom_activity_id)
);

CREATE TABLE public.intervention_stations (
  id bigint PRIMARY KEY,
  intervention_id bigint NOT NULL,
  activity_type text NOT NULL,
  station_code text NOT NULL,
  label text NOT NULL,
  unlocked_by_qr boolean NOT NULL DEFAULT false,
  verified boolean NOT NULL DEFAULT false,
  bait_consumption text,
  anomaly text NOT NULL DEFAULT 'none',
  anomaly_photo_path text,
  confirmed_at timestamp without time zone,
  selected_article_code text,
  UNIQUE (intervention_id, activity_type, station_code)
);

CREATE TABLE public.warehouse_stock_items (
  id bigint PRIMARY KEY,
  company_code text NOT NULL DEFAULT 'DEMO',
  article_code text NOT NULL,
  article_name text NOT NULL,
  unit text NOT NULL,
  quantity_on_hand double precision NOT NULL DEFAULT 0.0,
  UNIQUE (company_code, article_code)
);

CREATE TABLE public.warehouse_movements (
  id bigint PRIMARY KEY,
  intervention_id bigint,
  company_code text NOT NULL,
  article_code text NOT NULL,
  quantity double precision NOT NULL,
  reason text NOT NULL,
  occurred_at timestamp without time zone NOT NULL DEFAULT LOCALTIMESTAMP
);

CREATE TABLE public.tickets (
  id bigint PRIMARY KEY,
  company_code text NOT NULL DEFAULT 'DEMO',
  client_id bigint NOT NULL,
  title text NOT NULL,
  description text NOT NULL,
  status text NOT NULL DEFAULT 'open',
  created_at timestamp without time zone NOT NULL DEFAULT LOCALTIMESTAMP
);

CREATE TABLE public.ticket_messages (
  id bigint PRIMARY KEY,
  company_code text NOT NULL,
  ticket_id bigint NOT NULL,
  sender text NOT NULL,
  message text NOT NULL,
  sent_at timestamp without time zone NOT NULL DEFAULT LOCALTIMESTAMP
);

CREATE TABLE public.adulticide_campaigns (
  id bigint PRIMARY KEY,
  company_code text NOT NULL DEFAULT 'DEMO',
  client_id bigint,
  client_name text,
  name text NOT NULL,
  assigned_technician text,
  kml_remote_path text,
  technician_path_encoded text,
  technician_path_points_gz text,
  length_meters double precision NOT NULL DEFAULT 0.0,
  tracking_status text NOT NULL DEFAULT 'notStarted',
  approval_status text NOT NULL DEFAULT 'notSubmitted',
  rejection_note text,
  created_at timestamp without time zone NOT NULL DEFAULT LOCALTIMESTAMP,
  started_at timestamp without time zone,
  completed_at timestamp without time zone,
  approved_at timestamp without time zone
);

CREATE TABLE public.larvicide_campaigns (
  id bigint PRIMARY KEY,
  company_code text NOT NULL DEFAULT 'DEMO',
  client_id bigint,
  client_name text,
  name text NOT NULL,
  assigned_technician text,
  approval_status text NOT NULL DEFAULT 'notSubmitted',
  rejection_note text,
  created_at timestamp without time zone NOT NULL DEFAULT LOCALTIMESTAMP,
  completed_at timestamp without time zone,
  approved_at timestamp without time zone
);

CREATE TABLE public.larvicide_points (
  id bigint PRIMARY KEY,
  company_code text NOT NULL,
  campaign_id bigint NOT NULL,
  latitude double precision NOT NULL,
  longitude double precision NOT NULL,
  treated boolean NOT NULL,
  recorded_at timestamp without time zone NOT NULL DEFAULT LOCALTIMESTAMP
);

CREATE TABLE public.article_categories (
  id bigint PRIMARY KEY,
  company_code text NOT NULL DEFAULT 'DEMO',
  name text NOT NULL,
  created_at timestamp without time zone NOT NULL DEFAULT LOCALTIMESTAMP,
  UNIQUE (company_code, name)
);

CREATE TABLE public.article_catalog_items (
  id bigint PRIMARY KEY,
  company_code text NOT NULL DEFAULT 'DEMO',
  code text NOT NULL,
  name text NOT NULL,
  category text NOT NULL DEFAULT 'Altro',
  photo_placeholder text,
  registration_number text NOT NULL DEFAULT 'N/A',
  active_ingredient text NOT NULL DEFAULT '',
  standard_dose double precision NOT NULL DEFAULT 0.0,
  unit text NOT NULL DEFAULT 'pz',
  critical_stock_threshold double precision NOT NULL DEFAULT 500.0,
  target_activity_type text,
  UNIQUE (company_code, code)
);

CREATE TABLE public.client_documents (
  id bigint PRIMARY KEY,
  company_code text NOT NULL,
  client_id bigint NOT NULL,
  title text NOT NULL,
  file_name text NOT NULL,
  remote_storage_path text NOT NULL,
  file_type text NOT NULL,
  visible_to_technician boolean NOT NULL DEFAULT false,
  is_read_by_client boolean NOT NULL DEFAULT false,
  uploaded_at timestamp without time zone NOT NULL DEFAULT LOCALTIMESTAMP
);

CREATE TABLE public.company_material_safety_sheets (
  id bigint PRIMARY KEY,
  company_code text NOT NULL,
  title text NOT NULL,
  file_name text NOT NULL,
  remote_storage_path text NOT NULL,
  file_type text NOT NULL,
  uploaded_at timestamp without time zone NOT NULL DEFAULT LOCALTIMESTAMP
);

CREATE TABLE public.company_branding_settings (
  id bigint PRIMARY KEY,
  company_code text NOT NULL DEFAULT 'DEMO' UNIQUE,
  display_name text,
  address text,
  vat_number text,
  phone text,
  email text,
  website text,
  footer_note text,
  logo_remote_path text,
  updated_at timestamp without time zone NOT NULL DEFAULT LOCALTIMESTAMP
);

CREATE TABLE public.company_attendance_settings (
  id bigint PRIMARY KEY,
  company_code text NOT NULL DEFAULT 'DEMO' UNIQUE,
  gps_check_enabled boolean NOT NULL DEFAULT false,
  latitude double precision,
  longitude double precision,
  radius_meters double precision NOT NULL DEFAULT 100.0,
  holiday_country_code text NOT NULL DEFAULT '',
  holiday_subdivision_code text,
  holidays_checked_at timestamp without time zone,
  updated_at timestamp without time zone NOT NULL DEFAULT LOCALTIMESTAMP
);

CREATE TABLE public.company_certifications (
  id bigint PRIMARY KEY,
  company_code text NOT NULL DEFAULT 'DEMO',
  title text NOT NULL,
  remote_storage_path text,
  uploaded_at timestamp without time zone NOT NULL DEFAULT LOCALTIMESTAMP
);

CREATE TABLE public.company_vehicles (
  id bigint PRIMARY KEY,
  company_code text NOT NULL DEFAULT 'DEMO',
  plate text NOT NULL,
  make text NOT NULL DEFAULT '',
  model text NOT NULL DEFAULT '',
  assigned_technician_name text,
  insurance_expires_at timestamp without time zone,
  inspection_expires_at timestamp without time zone,
  road_tax_expires_at timestamp without time zone,
  maintenance_expires_at timestamp without time zone,
  notes text,
  created_at timestamp without time zone NOT NULL DEFAULT LOCALTIMESTAMP,
  updated_at timestamp without time zone NOT NULL DEFAULT LOCALTIMESTAMP
);

CREATE TABLE public.company_payroll_settings (
  id bigint PRIMARY KEY,
  company_code text NOT NULL DEFAULT 'DEMO' UNIQUE,
  night_percent double precision NOT NULL DEFAULT 0.0,
  holiday_percent double precision NOT NULL DEFAULT 0.0,
  night_holiday_percent double precision NOT NULL DEFAULT 0.0,
  overtime_percent double precision NOT NULL DEFAULT 0.0,
  night_overtime_percent double precision NOT NULL DEFAULT 0.0,
  holiday_overtime_percent double precision NOT NULL DEFAULT 0.0,
  night_holiday_overtime_percent double precision NOT NULL DEFAULT 0.0,
  updated_at timestamp without time zone NOT NULL DEFAULT LOCALTIMESTAMP
);

CREATE TABLE public.company_holidays (
  id bigint PRIMARY KEY,
  company_code text NOT NULL,
  date timestamp without time zone NOT NULL,
  name text NOT NULL,
  status text NOT NULL DEFAULT 'proposed',
  source text NOT NULL DEFAULT 'manual',
  country_code text NOT NULL DEFAULT '',
  subdivision_code text,
  fetched_at timestamp without time zone,
  reviewed_at timestamp without time zone,
  reviewed_by text,
  updated_at timestamp without time zone NOT NULL DEFAULT LOCALTIMESTAMP,
  UNIQUE (company_code, date, name)
);

CREATE TABLE public.app_releases (
  id bigint PRIMARY KEY,
  company_code text NOT NULL DEFAULT 'PLATFORM',
  platform text NOT NULL,
  version_label text NOT NULL,
  note text,
  file_name text NOT NULL,
  remote_storage_path text NOT NULL,
  uploaded_at timestamp without time zone NOT NULL DEFAULT LOCALTIMESTAMP,
  file_ready_at timestamp without time zone
);

CREATE TABLE public.super_admin_settings (
  id bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  slug text NOT NULL DEFAULT 'SUPERADMIN' UNIQUE,
  password_hash text NOT NULL,
  updated_at timestamp without time zone NOT NULL DEFAULT LOCALTIMESTAMP
);

CREATE INDEX ON public.intervention_activities (intervention_id);
CREATE INDEX ON public.intervention_custom_activities (intervention_id);
CREATE INDEX ON public.intervention_stations (intervention_id);

-- Row-level policies ----------------------------------------------------------

-- Intervention children have no company column: they belong to the company of
-- their intervention, which must already be in the cloud.
CREATE FUNCTION auth.may_access_intervention(intervention bigint) RETURNS boolean
LANGUAGE sql STABLE AS $$
  SELECT auth.is_operator()
      OR EXISTS (SELECT 1 FROM public.interventions i
                 WHERE i.id = intervention AND auth.may_access_company(i.company_code))
$$;


-- Every table with a company column: the signed-in user's company only; the
-- operator every company.
DO $$
DECLARE t text;
BEGIN
  FOR t IN SELECT c.relname FROM pg_class c
           JOIN pg_namespace n ON n.oid = c.relnamespace
           JOIN pg_attribute a ON a.attrelid = c.oid AND a.attname = 'company_code'
           WHERE n.nspname = 'public' AND c.relkind = 'r'
             AND c.relname NOT IN ('app_releases')
  LOOP
    EXECUTE format('CREATE INDEX ON public.%I (company_code)', t);
    EXECUTE format('ALTER TABLE public.%I ENABLE ROW LEVEL SECURITY', t);
    EXECUTE format('CREATE POLICY tenant_isolation ON public.%I
                    USING (auth.may_access_company(company_code))
                    WITH CHECK (auth.may_access_company(company_code))', t);
  END LOOP;
END
$$;

-- A company may keep its own registry row up to date, but only the operator
-- removes a company.
CREATE POLICY operator_removes_companies ON public.company_licenses AS RESTRICTIVE
  FOR DELETE USING (auth.is_operator());

DO $$
DECLARE t text;
BEGIN
  FOREACH t IN ARRAY ARRAY['intervention_activities', 'intervention_custom_activities',
                           'intervention_stations']
  LOOP
    EXECUTE format('ALTER TABLE public.%I ENABLE ROW LEVEL SECURITY', t);
    EXECUTE format('CREATE POLICY tenant_isolation ON public.%I
                    USING (auth.may_access_intervention(intervention_id))
                    WITH CHECK (auth.may_access_intervention(intervention_id))', t);
  END LOOP;
END
$$;

-- Installer releases are read by every signed-in user and written by the
-- operator alone.
ALTER TABLE public.app_releases ENABLE ROW LEVEL SECURITY;
CREATE POLICY releases_read ON public.app_releases FOR SELECT USING (auth.is_signed_in());
CREATE POLICY releases_write ON public.app_releases
  USING (auth.is_operator()) WITH CHECK (auth.is_operator());

-- The operator's settings hold the operator's password hash.
ALTER TABLE public.super_admin_settings ENABLE ROW LEVEL SECURITY;
CREATE POLICY operator_only ON public.super_admin_settings
  USING (auth.is_operator()) WITH CHECK (auth.is_operator());

-- Stored procedures -----------------------------------------------------------

-- True while the caller's session is open and the synced row that the account
-- was verified against still holds the same login and password hash: a
-- changed password, a removed or deactivated account ends the session.
CREATE FUNCTION public.current_session_is_valid() RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog AS $$
  SELECT coalesce((
    SELECT CASE u.app_role
      WHEN 'superAdmin' THEN
        coalesce((SELECT s.password_hash FROM public.super_admin_settings s
                  WHERE s.slug = 'SUPERADMIN' AND s.password_hash LIKE 'pbkdf2$%'), '')
          = coalesce(u.source_secret, '')
      WHEN 'office' THEN EXISTS (
        SELECT 1 FROM public.company_licenses c
        WHERE c.company_code = u.company_code AND lower(btrim(c.admin_email)) = u.login_email
          AND c.admin_password = u.source_secret)
      WHEN 'technician' THEN EXISTS (
        SELECT 1 FROM public.technicians t
        WHERE t.company_code = u.company_code AND lower(t.login_email) = u.login_email
          AND t.is_active AND t.login_password = u.source_secret)
      WHEN 'client' THEN EXISTS (
        SELECT 1 FROM public.clients c
        WHERE c.company_code = u.company_code AND lower(c.login_email) = u.login_email
          AND c.login_password = u.source_secret)
      ELSE false
    END
    FROM auth.sessions s JOIN auth.users u ON u.id = s.user_id
    WHERE s.id::text = current_setting('request.session_id', true) AND s.revoked_at IS NULL
  ), false)
$$;

-- The registry row of the caller's company, also where a select would not
-- show it.
CREATE FUNCTION public.current_company_license() RETURNS SETOF public.company_licenses
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog AS $$
  SELECT * FROM public.company_licenses
  WHERE auth.is_signed_in() AND company_code = auth.request_company()
$$;

-- Privileges of the request role --------------------------------------------

GRANT USAGE ON SCHEMA public, auth TO devbackend_api;
GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO devbackend_api;
GRANT USAGE ON ALL SEQUENCES IN SCHEMA public TO devbackend_api;
REVOKE EXECUTE ON ALL FUNCTIONS IN SCHEMA public FROM PUBLIC;
GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA public TO devbackend_api;
